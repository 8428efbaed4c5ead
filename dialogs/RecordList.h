#ifndef VESKAR_RECORDLIST_H
#define VESKAR_RECORDLIST_H

#include <QString>
#include <QVector>

#include <optional>

// The point deductions of one record reply, as the record dialog shows them.
class RecordList
{
public:
    struct Row
    {
        QString time; // "Create" with its "T" turned into a space, seconds at most
        QString personId;
        int balance = 0;

        bool operator==(const Row &other) const
        {
            return time == other.time && personId == other.personId && balance == other.balance;
        }
    };

    QVector<Row> rows;
    qint64 total = 0; // the sum of "ActualCost"

    // Reads the JSON array that a reply carries as text in "data". Nothing when the text is not
    // JSON (with the diagnostic lines) or when any record's "Create" has no "T": such a record
    // spoils the whole list. Costs and balances that are missing or not whole numbers count as 0.
    static std::optional<RecordList> fromData(const QString &data);
    // The same through a QJsonDocument of the whole text, which is what fromData does for a
    // text its one-pass reading (RecordListScanner) does not answer for.
    static std::optional<RecordList> fromJsonDocument(const QString &data);

    // "2019-05-01T13:45:10.000" reads "2019-05-01 13:45:10"; no "T" gives nothing.
    static std::optional<QString> shownTime(const QString &created);

    bool operator==(const RecordList &other) const;
};

#endif // VESKAR_RECORDLIST_H
