#ifndef VESKAR_RECORDLISTTEXT_H
#define VESKAR_RECORDLISTTEXT_H

#include <QByteArray>

#include <string_view>

// The record list as the client reads it: a JSON array of {"ActualCost", "Balance", "Create"
// ("yyyy-MM-ddThh:mm:ss"), "PersonId"}, members in that order, written row by row straight into
// the form it travels in, the text of the reply's "data" string. A day at a busy desk is 10,000
// rows, a megabyte: each row is written in place, its texts copied whole where they hold nothing
// to escape, as times and identity numbers do.
class RecordListText
{
public:
    // `created` as the service keeps it, "yyyy-MM-dd hh:mm:ss".
    void add(
        qint64 actualCost, qint64 balance, std::string_view created, std::string_view personId);
    // The whole list as a JSON string, quoted and escaped: the reply's "data".
    QByteArray take();

private:
    // A row whose texts are given as they go into the data string.
    void addRow(
        qint64 actualCost, qint64 balance, std::string_view created, std::string_view personId);
    // Room for `bytes` more after what is written.
    char *room(int bytes);

    QByteArray m_text; // written up to m_size, the rest room to write in
    int m_size = 0; // 0 until the list's start is written
};

#endif // VESKAR_RECORDLISTTEXT_H
