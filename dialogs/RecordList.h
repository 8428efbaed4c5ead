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
    };

    QVector<Row> rows;
    qint64 total = 0; // the sum of "ActualCost"

    // Reads the JSON array that a reply carries as text in "data". Nothing when the text is not
    // JSON (with the diagnostic lines) or when any record's "Create" has no "T": such a record
    // spoils the whole list. Costs and balances that are missing or not whole numbers count as 0.
    static std::optional<RecordList> fromData(const QString &data);
};

#endif // VESKAR_RECORDLIST_H
