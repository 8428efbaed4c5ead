#ifndef VESKAR_ONDEMANDREADER_H
#define VESKAR_ONDEMANDREADER_H

#include <QObject>
#include <QString>
#include <QThread>

class CardReaderLibrary;

// Reads a card once per request, on a thread of its own: a reader library that blocks in a call
// (a hung driver) never holds the window. The record goes to UpdateUserInfo, which the owner
// connects with Qt::BlockingQueuedConnection, so the port is closed only after the receiver has
// handled the record and the console lines come in the order of a read on the window's thread.
class OnDemandReader : public QObject
{
    Q_OBJECT

public:
    explicit OnDemandReader(const CardReaderLibrary &library);
    // Stops the thread, waiting at most `stopTimeoutMs` for a call in progress; a thread stuck
    // in the library is then left to end with the process.
    ~OnDemandReader() override;

    static const int stopTimeoutMs = 3000;

    // Queues one read onto the thread.
    void requestRead();

signals:
    void UpdateUserInfo(QString s1, QString s2, QString s3, QString s4, QString s5, QString s6,
        QString s7, QString s8, QString s9, QString s10);

private:
    QThread *thread;
    QObject *worker; // lives in `thread`; reads and holds the card's text buffers
};

#endif // VESKAR_ONDEMANDREADER_H
