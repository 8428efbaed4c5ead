#ifndef VESKAR_CARDREADERLIBRARY_H
#define VESKAR_CARDREADERLIBRARY_H

#include <QLibrary>
#include <QString>

struct CardRecord;
struct CardTextBuffers;

// The identity card reader vendor's library, loaded at run time. A library that does not load or
// lacks one of the four functions is reported once on standard output and then fails every call
// (result 0), so callers never test for it. Each call writes its labelled result line.
class CardReaderLibrary
{
public:
    // Loads the library at `path`; an empty path means sdtapi beside the program, else sdtapi
    // from the system's library path.
    explicit CardReaderLibrary(const QString &path);
    CardReaderLibrary(const CardReaderLibrary &) = delete;
    CardReaderLibrary &operator=(const CardReaderLibrary &) = delete;

    // The library conf.ini device/cardreader names, loaded on first use for the whole process.
    static const CardReaderLibrary &configured();

    // InitComm(1001), written as "commState="; true when the port is open.
    bool openPort() const;
    // CloseComm(), written as "closeComm=".
    void closePort() const;
    // Authenticate and ReadBaseInfos into `texts` on an open port, writing "readerRet=",
    // "infoRet=" and the nine card text lines; true with `record` filled when a card was read.
    bool readCard(CardTextBuffers &texts, CardRecord *record) const;

private:
    using InitCommFn = int (*)(int);
    using NoArgumentFn = int (*)();
    using ReadBaseInfosFn
        = int (*)(char *, char *, char *, char *, char *, char *, char *, char *, char *);

    bool load(const QString &path);
    bool resolveAll();

    QLibrary library;
    InitCommFn initComm = [](int) { return 0; };
    NoArgumentFn authenticate = [] { return 0; };
    ReadBaseInfosFn readBaseInfos
        = [](char *, char *, char *, char *, char *, char *, char *, char *, char *) { return 0; };
    NoArgumentFn closeComm = [] { return 0; };
};

#endif // VESKAR_CARDREADERLIBRARY_H
