#include "dialogs/RecordList.h"

#include "service/ReplyEnvelope.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// "2019-05-01T13:45:10.000" reads "2019-05-01 13:45:10"; no "T" gives nothing.
std::optional<QString> shownTime(const QString &created)
{
    const int t = created.indexOf(QLatin1Char('T'));
    if (t < 0)
        return std::nullopt;
    return created.left(t) + QLatin1Char(' ') + created.mid(t + 1, 8);
}

} // namespace

std::optional<RecordList> RecordList::fromData(const QString &data)
{
    const std::optional<QJsonDocument> document = ReplyEnvelope::parseDocument(data);
    if (!document)
        return std::nullopt;
    RecordList list;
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
