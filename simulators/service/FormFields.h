#ifndef VESKAR_FORMFIELDS_H
#define VESKAR_FORMFIELDS_H

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The name=value pairs of a query string or of an application/x-www-form-urlencoded body.
// One parser for both, because the client's bodies start with "&" (an empty first pair) and
// carry Base64 photos whose "+" it sends as %2B.
class FormFields
{
public:
    // Empty pairs ("&&", a leading "&") are skipped. A literal "+" is a space, as browsers send
    // it from the /dev/ form; the client encodes "+" as %2B, so its Base64 is not affected.
    // Fails on a malformed percent sequence, a name that is not UTF-8, and a name given twice.
    static std::optional<FormFields> parse(const QByteArray &encoded, QString *error);

    bool contains(const QString &name) const;
    QString value(const QString &name) const;
    QByteArray bytes(const QString &name) const; // the decoded bytes, for Base64 values

    // Empty when every required name is there and no name outside both lists; else the reason.
    QString checkNames(const QStringList &required, const QStringList &optional = {}) const;

private:
    QMap<QString, QByteArray> m_values;
    // The names whose values have bytes from 0x80 up: only those need a look for UTF-8.
    QSet<QString> m_beyondAscii;
};

#endif // VESKAR_FORMFIELDS_H
