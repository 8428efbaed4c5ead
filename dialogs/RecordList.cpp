/*
 * Turns a reply's record text into rows and a cost total, trying the one-pass scanner first and a
 * full JSON parse where that declines. Both paths share shownTime, so they format times and reject
 * records alike.
 */
#include "dialogs/RecordList.h"

#include "dialogs/RecordListScanner.h"
#include "service/ReplyEnvelope.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

std::optional<QString> RecordList::shownTime(const QString &created)
{
    const int t = created.indexOf(QLatin1Char('T'));
    if (t < 0)
        return std::nullopt;
    return created.left(t) + QLatin1Char(' ') + created.mid(t + 1, 8);
}

std::optional<RecordList> RecordList::fromData(const QString &data)
{
    // The outer optional tells whether the scanner answered, the inner whether the list is usable;
    // a spoilt list is returned without a second parse.
    if (std::optional<std::optional<RecordList>> scanned = RecordListScanner::scan(data))
        return *scanned;
    return fromJsonDocument(data);
}

bool RecordList::operator==(const RecordList &other) const
{
    return rows == other.rows && total == other.total;
}

std::optional<RecordList> RecordList::fromJsonDocument(const QString &data)
{
    const std::optional<QJsonDocument> document = ReplyEnvelope::parseDocument(data);
    if (!document)
        return std::nullopt;
    RecordList list;
    // A document holding an object gives an empty array here, and so a list without rows.
    for (const QJsonValue &element : document->array()) {
        const QJsonObject record = element.toObject();
        const std::optional<QString> time
            = shownTime(record.value(QLatin1String("Create")).toString());
        if (!time)
            return std::nullopt;
        list.total += record.value(QLatin1String("ActualCost")).toInt();
        list.rows.append({ *time, record.value(QLatin1String("PersonId")).toString(),
            record.value(QLatin1String("Balance")).toInt() });
    }
    return list;
}
