#include "capture/card/OnDemandReader.h"

#include "capture/card/CardReaderLibrary.h"
#include "capture/card/CardRecord.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {

// The reading side, on the reader's thread. Owned by no one once its thread is stuck in the
// library: then it must outlive the OnDemandReader that made it.
class ReadWorker : public QObject
{
    Q_OBJECT

public:
    explicit ReadWorker(const CardReaderLibrary &library)
        : library(library)
    {
    }

    void readOnce()
    {
        if (!library.openPort())
            return;
        CardRecord record;
        if (library.readCard(texts, &record))
            record.passTo([this](const auto &...fields) { emit UpdateUserInfo(fields...); });
        library.closePort();
    }

signals:
    void UpdateUserInfo(QString s1, QString s2, QString s3, QString s4, QString s5, QString s6,
        QString s7, QString s8, QString s9, QString s10);

private:
    const CardReaderLibrary &library;
    CardTextBuffers texts;
};

} // namespace

OnDemandReader::OnDemandReader(const CardReaderLibrary &library)
    : thread(new QThread)
{
    auto *reader = new ReadWorker(library);
    reader->moveToThread(thread);
    // The worker waits until the record was handled here before it closes the port.
    connect(reader, &ReadWorker::UpdateUserInfo, this, &OnDemandReader::UpdateUserInfo,
        Qt::BlockingQueuedConnection);
    worker = reader;
    thread->start();
}

OnDemandReader::~OnDemandReader()
{
    // No record reaches this object any more, and one already on its way is dropped, which
    // releases the worker waiting for it.
    worker->disconnect(this);
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    thread->quit();
    if (!thread->wait(QDeadlineTimer(stopTimeoutMs))) {
        // Still in a library call: both stay for the rest of the process, kept in reach.
        static QObjectList stuck;
        stuck << worker << thread;
        return;
    }
    delete worker;
    delete thread;
}

void OnDemandReader::requestRead()
{
    auto *reader = static_cast<ReadWorker *>(worker);
    QMetaObject::invokeMethod(
        reader, [reader] { reader->readOnce(); }, Qt::QueuedConnection);
}

#include "OnDemandReader.moc"
