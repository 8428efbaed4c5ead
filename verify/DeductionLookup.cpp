/*
 * Finds out whether a person was charged since a given moment by asking for the record list, and
 * words the outcome for the operator. start() arms the bound on the whole lookup and calls ask();
 * the reply reaches take(), which settles the result or goes through askAgainOrGiveUp() and a
 * pause back to ask(). `pending` marks the one reply that still counts, and finish() is the single
 * way out.
 */
#include "verify/DeductionLookup.h"

#include "core/ConsoleLine.h"
#include "dialogs/RecordList.h"
#include "dialogs/RecordRequest.h"
#include "service/Endpoints.h"
#include "service/HttpAccessManager.h"
#include "service/ReplyEnvelope.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstring>
#include <utility>

namespace {

// start() copies this, so a change leaves a running lookup alone.
DeductionLookup::Schedule currentSchedule = DeductionLookup::defaultSchedule();

QString customer(const QString &name, const QString &idNumber)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the name stays as
    // typed.
    return QStringLiteral("客户 %1（身份证号 %2）").arg(name, idNumber);
}

} // namespace

QString DeductionLookup::Result::operatorText(const QString &name, const QString &idNumber) const
{
    const QString who = customer(name, idNumber);
    switch (finding) {
    case Finding::Deducted:
        return QStringLiteral("%1的认证结果没有送达。\n认证服务已受理这次认证：%2 已扣除 1 点"
                              "（剩余 %3 点），但认证结论没有送达。\n是否重新认证由您决定："
                              "重新认证将再扣 1 点。")
            .arg(who, time, QString::number(balance));
    case Finding::NoRecord:
        return QStringLiteral("%1的认证结果没有送达。\n认证服务没有这次认证的记录，未扣点。"
                              "请重新认证。")
            .arg(who);
    case Finding::Unavailable:
        break;
    }
    return QStringLiteral("%1的认证结果未知：认证服务暂时无法查询是否扣点。\n请稍后在“记录查询”"
                          "中查看，再决定是否重新认证。")
        .arg(who);
}

// At most five tries, each given up after 10 s, with growing pauses; a minute in all.
DeductionLookup::Schedule DeductionLookup::defaultSchedule()
{
    // If every try times out, the fourth ends at 57 s and the pause after it would last until 72
    // s, so the 60 s bound ends the lookup before a fifth.
    return { { 2000, 5000, 10000, 15000 }, 10000, 60000 };
}

void DeductionLookup::setSchedule(const Schedule &schedule)
{
    currentSchedule = schedule;
}

DeductionLookup::DeductionLookup(const char *machineCode, QObject *parent)
    : QObject(parent)
    , networkManager(new HttpAccessManager(this))
{
    // The array starts zeroed and its last byte is left alone, so a longer code is cut but still
    // terminated.
    std::strncpy(this->machineCode, machineCode, sizeof this->machineCode - 1);
    connect(networkManager, &QNetworkAccessManager::finished, this, &DeductionLookup::take);
    tryTimer.setSingleShot(true);
    wholeTimer.setSingleShot(true);
    connect(&wholeTimer, &QTimer::timeout, this, &DeductionLookup::stop);
}

DeductionLookup::~DeductionLookup()
{
    // The manager goes with this object, an unfinished reply with it: nothing may come back.
    networkManager->disconnect(this);
}

void DeductionLookup::start(const QString &personId, const QDateTime &since)
{
    schedule = currentSchedule;
    this->personId = personId;
    this->since = since;
    tries = 0;
    running = true;
    wholeTimer.start(schedule.wholeMs);
    ask();
}

void DeductionLookup::stop()
{
    if (running)
        finish({});
}

void DeductionLookup::ask()
{
    ++tries;
    // The end is the next whole second: a record of this very second is included.
    const QDateTime until = QDateTime::currentDateTime().addSecs(1);
    pending = recordRequest::send(
        *networkManager, recordRequest::moment(since), recordRequest::moment(until), machineCode);
    // After a pause the timer is still connected to ask(); left so, this try's timeout would send
    // a second request besides aborting the first.
    tryTimer.disconnect();
    connect(&tryTimer, &QTimer::timeout, pending, &QNetworkReply::abort);
    tryTimer.start(schedule.tryTimeoutMs);
}

void DeductionLookup::take(QNetworkReply *reply)
{
    if (reply != pending) {
        reply->deleteLater();
        return;
    }
    pending = nullptr;
    tryTimer.stop();
    const ReplyEnvelope envelope
        = ReplyEnvelope::take(reply, "webContent=", ReplyEnvelope::Flag::Required);
    // A refusal (the login no longer valid, say) is not asked again: it would be refused again.
    if (envelope.ok && envelope.number("errCode") != endpoint::serviceSuccessCode)
        return finish({});
    // A broken reply or unreadable list leads to another try, while a list without the person is
    // an answer: NoRecord.
    const std::optional<RecordList> list
        = envelope.ok ? RecordList::fromData(envelope.string("data")) : std::nullopt;
    if (!list)
        return askAgainOrGiveUp();
    Result result { Finding::NoRecord, QString(), 0 };
    for (const RecordList::Row &row : list->rows) {
        // With several rows for the person, the last in list order wins.
        if (row.personId == personId)
            result = { Finding::Deducted, row.time, row.balance };
    }
    finish(result);
}

void DeductionLookup::askAgainOrGiveUp()
{
    if (!running)
        return;
    // With four delays, the first failure waits for element 0 and the fourth for element 3; after
    // the fifth, 5 > 4 ends the lookup before the index leaves the list.
    if (tries > schedule.retryDelaysMs.size())
        return finish({});
    consoleLine("record list not available, asking again: try ", qint64(tries + 1));
    tryTimer.disconnect();
    connect(&tryTimer, &QTimer::timeout, this, &DeductionLookup::ask);
    tryTimer.start(schedule.retryDelaysMs.at(tries - 1));
}

void DeductionLookup::finish(const Result &result)
{
    // Cleared before the signal, so a receiver already sees isRunning() as false.
    running = false;
    tryTimer.stop();
    wholeTimer.stop();
    // Its finished signal comes back to take(), which then only deletes it.
    if (QNetworkReply *reply = std::exchange(pending, nullptr))
        reply->abort();
    emit finished(result);
}
