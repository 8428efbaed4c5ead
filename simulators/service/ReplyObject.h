#ifndef VESKAR_REPLYOBJECT_H
#define VESKAR_REPLYOBJECT_H

#include <QByteArray>
#include <QString>

#include <string>
#include <utility>
#include <vector>

// A reply's JSON object of text and integer members, written byte for byte as QJsonDocument
// writes the same QJsonObject (compact, members in the order of their names), without building
// one: for the client checks that come thousands a second, that was a sixth of the service's
// time. Names are ASCII.
class ReplyObject
{
public:
    void insert(const char *name, int value);
    void insert(const char *name, const QString &value);
    // A text member given as a JSON string already, quoted and escaped: a megabyte of record
    // list is written in that form from the start, and taken as it is.
    void insertString(const char *name, QByteArray jsonString);
    QByteArray toJson() const;
    // The same text, as the HTTP library sends it.
    std::string toJsonText() const;

private:
    // Each member's name and its value as JSON text, in the order of the names.
    void insertJson(const char *name, QByteArray json);
    // The whole object written at once into a buffer of its size.
    template <typename Text> Text written() const;

    std::vector<std::pair<QByteArray, QByteArray>> m_members;
};

#endif // VESKAR_REPLYOBJECT_H
