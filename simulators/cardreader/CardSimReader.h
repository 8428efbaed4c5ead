#ifndef VESKAR_CARDSIMREADER_H
#define VESKAR_CARDSIMREADER_H

#include <QString>

// The simulated reader behind libsdtapi.so. The card file is read at every call, so a card can be
// placed or taken off while the client runs. Like a real reader, a card that was read is not
// found again until it has left the reader, unless [reader] reread=1.
class CardSimReader
{
public:
    int initComm(int port);
    int authenticate();
    // `buffers` are the nine caller buffers in ReadBaseInfos order, of the sizes the ABI fixes.
    int readBaseInfos(char *const buffers[9]);
    int closeComm();

private:
    bool portOpen = false;
    bool cardWasRead = false; // since the card was last placed
    QString readPlacement;
};

#endif // VESKAR_CARDSIMREADER_H
