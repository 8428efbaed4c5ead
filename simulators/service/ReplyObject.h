#ifndef VESKAR_REPLYOBJECT_H
#define VESKAR_REPLYOBJECT_H

#include <QByteArray>
#include <QString>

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
    // A text member given escaped already, as the content of a JSON string: a megabyte of
    // record list is written in that form from the start.
    void insertEscaped(const char *name, const QByteArray &escapedText);
    QByteArray toJson() const;

private:
    // Each member's name and its value as JSON text, in the order of the names.
    void insertJson(const char *name, QByteArray json);

    std::vector<std::pair<QByteArray, QByteArray>> m_members;
};

#endif // VESKAR_REPLYOBJECT_H
