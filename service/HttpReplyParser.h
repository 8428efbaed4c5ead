#ifndef VESKAR_HTTPREPLYPARSER_H
#define VESKAR_HTTPREPLYPARSER_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>

// Reads an HTTP/1.1 reply from the bytes of its connection as they arrive: the status line and
// the header fields, bounded in bytes and in fields and read in one pass, then the body by its
// Content-Length, in chunks, or up to the end of the connection. Interim 1xx replies are
// skipped. Nothing is read past the end of the reply.
class HttpReplyParser
{
public:
    // The service sends a few hundred bytes in under ten fields. The field bound keeps the
    // header list a reply hands out short whatever the lines' length.
    static constexpr int maxHeadBytes = 64 * 1024;
    static constexpr int maxHeadFields = 256;

    enum class State { Head, Body, Done, Failed };
    enum class Failure { None, HeadTooLarge, BadHead, BadBody, CutShort };

    using Field = QPair<QByteArray, QByteArray>;

    // A reply to a HEAD request has no body, whatever its fields say.
    explicit HttpReplyParser(bool bodyless = false);

    // Takes the next bytes of the connection and appends the body bytes among them to `body`.
    void read(const char *data, qint64 size, QByteArray &body);
    // The connection ended: a body that runs to the end is done, anything else is cut short.
    void end();

    State state() const { return currentState; }
    Failure failure() const { return currentFailure; }
    // The final status line and header fields are in, whatever became of the body since.
    bool headRead() const { return headComplete; }

    int statusCode() const { return code; }
    QByteArray reasonPhrase() const { return reason; }
    // Names as sent; a name sent more than once has its values joined with ", ".
    const QList<Field> &fields() const { return headFields; }
    // The declared body length; -1 for a chunked body or one that runs to the end.
    qint64 contentLength() const { return declaredLength; }

private:
    enum class Framing { Length, Chunked, UntilClose };
    enum class Step { StatusLine, Fields, ChunkSize, ChunkData, ChunkEnd, Trailer };

    // Takes bytes up to the next line end into `line` (without CR LF); false while the line is
    // still incomplete. Counts the bytes against the bound of the block being read.
    bool takeLine(const char *data, qint64 size, qint64 &pos, QByteArray &line);
    void takeLineOf(const QByteArray &line);
    void takeStatusLine(const QByteArray &line);
    void takeField(const QByteArray &line);
    void endHead();
    void startBlock(Step step);
    void takeChunkSize(const QByteArray &line);
    void readBody(const char *data, qint64 size, qint64 &pos, QByteArray &body);
    void fail(Failure failure);

    const bool bodyless;
    State currentState = State::Head;
    Failure currentFailure = Failure::None;
    Step step = Step::StatusLine;
    Framing framing = Framing::UntilClose;
    QByteArray partialLine;
    qint64 blockBytes = 0;
    bool headComplete = false;
    int code = 0;
    QByteArray reason;
    QList<Field> headFields;
    QHash<QByteArray, int> fieldIndex; // lower-case name to its place in headFields
    int lastField = 0; // where a folded line's value goes
    qint64 declaredLength = -1;
    qint64 remaining = 0; // of the declared body or of the current chunk
};

#endif // VESKAR_HTTPREPLYPARSER_H
