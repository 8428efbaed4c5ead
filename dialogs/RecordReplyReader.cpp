/*
 * Turns reply bodies into table models away from the thread that shows them. read() queues a job
 * on the worker, which parses the body, builds the model and queues the outcome back to the
 * reader, where the signals are emitted. The worker's event queue keeps the jobs in order.
 * finishPending() pairs the semaphore with two plain counters, so it and read() belong on the same
 * thread.
 */
#include "dialogs/RecordReplyReader.h"

#include "dialogs/RecordList.h"
#include "service/Endpoints.h"
#include "service/ReplyEnvelope.h"

#include <QCoreApplication>
#include <QStandardItemModel>

#include <memory>

namespace {

// What one reply gives: a refusal, a list, or nothing.
struct Reading
{
    bool refused = false;
    QString message;
    std::unique_ptr<QStandardItemModel> model;
    qint64 total = 0;
};

// Three columns even when empty, so the dialog's column widths hold for an empty list as well.
std::unique_ptr<QStandardItemModel> modelOf(const RecordList &list)
{
    auto model = std::make_unique<QStandardItemModel>(0, 3);
    for (const RecordList::Row &row : list.rows) {
        model->appendRow({ new QStandardItem(row.time), new QStandardItem(row.personId),
            new QStandardItem(QString::number(row.balance)) });
    }
    return model;
}

Reading readReply(const QByteArray &body)
{
    const ReplyEnvelope envelope = ReplyEnvelope::parse(
        ReplyEnvelope::decode(body, "webContent="), ReplyEnvelope::Flag::Required);
    Reading reading;
    // An unusable envelope leaves the reading empty, so only handled() is emitted for it, as when
    // fromData() gives no list.
    if (!envelope.ok)
        return reading;
    if (envelope.number("errCode") != endpoint::serviceSuccessCode) {
        reading.refused = true;
        reading.message = envelope.string("message");
    } else if (const std::optional<RecordList> list
        = RecordList::fromData(envelope.string("data"))) {
        reading.model = modelOf(*list);
        reading.total = list->total;
    }
    return reading;
}

} // namespace

RecordReplyReader::RecordReplyReader(QObject *parent)
    : QObject(parent)
{
    thread.setObjectName(QStringLiteral("RecordReplyReader"));
    worker.moveToThread(&thread);
    thread.start();
}

RecordReplyReader::~RecordReplyReader()
{
    // Jobs still queued run but skip the parsing; wait() below keeps the members alive until the
    // last one has finished.
    closing = true;
    // Queued behind what was handed over, so every model given to dispose() is deleted.
    QMetaObject::invokeMethod(&worker, [this] { thread.quit(); });
    thread.wait();
}

void RecordReplyReader::dispose(QObject *model)
{
    // moveToThread() refuses an object that still has a parent.
    model->setParent(nullptr);
    model->moveToThread(&thread);
    QMetaObject::invokeMethod(&worker, [model] { delete model; });
}

void RecordReplyReader::read(const QByteArray &body)
{
    ++handedOver;
    QThread *const home = QObject::thread();
    QMetaObject::invokeMethod(&worker, [this, body, home] {
        Reading reading;
        if (!closing)
            reading = readReply(body);
        // The model is used where the receiver lives; made here, it is handed over.
        if (reading.model)
            reading.model->moveToThread(home);
        QMetaObject::invokeMethod(this, [this, reading = std::move(reading)]() mutable {
            if (reading.refused) {
                emit refused(reading.message);
            } else if (reading.model) {
                // Until here the unique_ptr owns the model, so an outcome that is never delivered
                // still frees it.
                QStandardItemModel *model = reading.model.release();
                model->setParent(this);
                emit listed(model, reading.total);
            }
            emit handled();
        });
        // Released after the outcome is queued, so that finishPending() finds it among the posted
        // events.
        readsDone.release();
    });
}

void RecordReplyReader::finishPending()
{
    // With three replies handed over and one already waited for, this takes two releases.
    readsDone.acquire(handedOver - waitedFor);
    waitedFor = handedOver;
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}
