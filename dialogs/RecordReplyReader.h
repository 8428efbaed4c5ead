#ifndef VESKAR_RECORDREPLYREADER_H
#define VESKAR_RECORDREPLYREADER_H

#include <QByteArray>
#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <atomic>

class QStandardItemModel;

// Reads the record dialog's replies on a thread of its own, one after the other in the order they
// arrive: the JSON of thousands of records and the table model made of them would otherwise
// hold the dialog still for a long moment. What a reply gives comes back by the signals below,
// on the thread the reader was made in, in the same order.
class RecordReplyReader : public QObject
{
    Q_OBJECT

public:
    explicit RecordReplyReader(QObject *parent);
    // Replies not yet read are dropped, one being read is finished first, and models handed
    // to dispose() are deleted.
    ~RecordReplyReader() override;

    // Takes a reply's body ("webContent=" and the body go to standard output from the reading
    // thread).
    void read(const QByteArray &body);
    // Deletes a model that is no longer shown on the reading thread, after the replies handed
    // over before it: a list of thousands of rows takes long to free.
    void dispose(QObject *model);
    // Waits until every reply handed over so far has been read and its signals emitted.
    void finishPending();

signals:
    // The service refused the query with this message.
    void refused(const QString &message);
    // A list of records: the three columns, and the sum of the points deducted. The model
    // belongs to the reader until the receiver gives it a parent of its own.
    void listed(QStandardItemModel *model, qint64 total);
    // After every reply, whatever it gave (nothing, for a reply that is to be ignored).
    void handled();

private:
    QThread thread;
    QObject worker; // lives in `thread`; the reading runs in its event loop
    std::atomic<bool> closing { false };
    QSemaphore readsDone; // one release per reply read, once its outcome is on its way
    int handedOver = 0; // replies given to read()
    int waitedFor = 0; // of those, how many finishPending() has seen read
};

#endif // VESKAR_RECORDREPLYREADER_H
