#ifndef VESKAR_RECORDLISTSCANNER_H
#define VESKAR_RECORDLISTSCANNER_H

#include "dialogs/RecordList.h"

#include <QString>
#include <QStringView>

#include <optional>

// Reads a record list in one pass over its text, without building a JSON document: a day of
// ten thousand records takes a fraction of the time. It knows only the lists the service writes:
// an array of flat objects whose values are strings without \u escapes, whole numbers, true,
// false or null, each key once. For anything else it gives no answer, and the list is read by
// QJsonDocument, which decides what such a text means (and says why one is not JSON).
class RecordListScanner
{
public:
    // A list, a list spoilt by a "Create" without "T" (nullopt inside), or no answer (nullopt).
    static std::optional<std::optional<RecordList>> scan(const QString &text);

private:
    enum class Kind { Text, Number, Other };
    struct Value
    {
        Kind kind = Kind::Other;
        QStringView text; // Text: into the scanned text, or into `escaped`
        QString escaped;
        qint64 number = 0; // Number
    };

    explicit RecordListScanner(const QString &text);
    bool list(RecordList &records, bool &spoilt);
    bool record(RecordList &records, bool &spoilt);
    bool string(QStringView &view, QString &escaped);
    bool value(Value &into);
    bool number(qint64 &into);
    bool word(const char *literal);
    void skipBlanks();
    bool take(char c);
    bool atEnd() const { return at == end; }

    const QChar *at;
    const QChar *end;
};

#endif // VESKAR_RECORDLISTSCANNER_H
