#ifndef VESKAR_RECORDLISTTEXT_H
#define VESKAR_RECORDLISTTEXT_H

#include <QByteArray>

// The record list as the client reads it: a JSON array of {"ActualCost", "Balance", "Create"
// ("yyyy-MM-ddThh:mm:ss"), "PersonId"}, members in that order, written row by row straight into
// the form it travels in, the text of the reply's "data" string. A day at a busy desk is 10,000
// rows, a megabyte that, built as JSON values and escaped afterwards, took most of the answer.
class RecordListText
{
public:
    RecordListText();

    // `created` as the service keeps it, "yyyy-MM-dd hh:mm:ss".
    void add(
        qint64 actualCost, qint64 balance, const QByteArray &created, const QByteArray &personId);
    // The whole list, escaped as the content of a JSON string (without its quotes).
    QByteArray take();

private:
    QByteArray m_text;
};

#endif // VESKAR_RECORDLISTTEXT_H
