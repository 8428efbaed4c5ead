/*
 * Splits the bytes of a connection into lines and stretches of body. currentState tells whether
 * the head or the body is being read, and step which line or chunk part comes next. read() passes
 * lines through takeLine to takeLineOf and body bytes to readBody; an unfinished line waits in
 * partialLine for the next call. endHead picks the framing, which decides how the body ends. end()
 * belongs after the last bytes have gone to read().
 */
#include "service/HttpReplyParser.h"

#include <cctype>
#include <cstring>

namespace {

// A decimal Content-Length; a field sent twice must say the same both times. -1 if malformed.
qint64 parseLength(const QByteArray &value)
{
    qint64 length = -1;
    // takeField joins repeated fields with commas, so "5, 5" gives 5, while "5, 6" and "5," give
    // -1. Eighteen digits always fit a qint64.
    for (const QByteArray &part : value.split(',')) {
        const QByteArray digits = part.trimmed();
        bool ok = !digits.isEmpty() && digits.size() <= 18;
        for (char c : digits)
            ok = ok && c >= '0' && c <= '9';
        const qint64 number = ok ? digits.toLongLong() : -1;
        if (number < 0 || (length >= 0 && number != length))
            return -1;
        length = number;
    }
    return length;
}

// The hexadecimal size that starts a chunk, extensions after ";" ignored. -1 if malformed.
qint64 parseChunkSize(const QByteArray &line)
{
    const int extension = line.indexOf(';');
    const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
    // Fifteen hex digits are 60 bits, so the size cannot overflow; "1a;x" gives 26.
    if (digits.isEmpty() || digits.size() > 15)
        return -1;
    bool ok = false;
    const qint64 size = digits.toLongLong(&ok, 16);
    return ok && size >= 0 ? size : -1;
}

} // namespace

HttpReplyParser::HttpReplyParser(bool bodyless)
    : bodyless(bodyless)
{
}

void HttpReplyParser::read(const char *data, qint64 size, QByteArray &body)
{
    qint64 pos = 0;
    while (pos < size && (currentState == State::Head || currentState == State::Body)) {
        // Either branch takes at least one byte, as remaining is above zero whenever counted body
        // bytes are due, so the loop ends.
        if (currentState == State::Body
            && (framing != Framing::Chunked || step == Step::ChunkData)) {
            readBody(data, size, pos, body);
            continue;
        }
        QByteArray line;
        if (takeLine(data, size, pos, line))
            takeLineOf(line);
    }
}

void HttpReplyParser::end()
{
    if (currentState == State::Body && framing == Framing::UntilClose)
        currentState = State::Done;
    else if (currentState == State::Head || currentState == State::Body)
        fail(Failure::CutShort);
}

bool HttpReplyParser::takeLine(const char *data, qint64 size, qint64 &pos, QByteArray &line)
{
    const char *start = data + pos;
    const auto *newline = static_cast<const char *>(std::memchr(start, '\n', size_t(size - pos)));
    const qint64 taken = newline ? newline - start + 1 : size - pos;
    // Counted before anything is kept, so partialLine cannot outgrow the bound; line ends count
    // too.
    blockBytes += taken;
    pos += taken;
    if (blockBytes > maxHeadBytes) {
        fail(currentState == State::Head ? Failure::HeadTooLarge : Failure::BadBody);
        return false;
    }
    if (!newline) {
        partialLine.append(start, int(taken));
        return false;
    }
    line = partialLine;
    line.append(start, int(taken - 1));
    partialLine.clear();
    // Looked for in the joined line, since the CR may have come in an earlier read than its LF.
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

void HttpReplyParser::takeLineOf(const QByteArray &line)
{
    switch (step) {
    case Step::StatusLine:
        return takeStatusLine(line);
    case Step::Fields:
        return line.isEmpty() ? endHead() : takeField(line);
    case Step::ChunkSize:
        return takeChunkSize(line);
    case Step::ChunkEnd:
        return line.isEmpty() ? startBlock(Step::ChunkSize) : fail(Failure::BadBody);
    case Step::Trailer:
        if (line.isEmpty())
            currentState = State::Done;
        return; // trailer fields are not used
    case Step::ChunkData:
        break;
    }
}

// "HTTP/1.x NNN reason", the reason possibly empty or missing.
void HttpReplyParser::takeStatusLine(const QByteArray &line)
{
    const auto digit = [&line](int i) { return std::isdigit(uchar(line[i])) != 0; };
    // The size is tested first to keep the indexing inside the line. "HTTP/1.1 200 OK" has its
    // code at 9 to 11 and its reason from 13.
    const bool wellFormed = line.size() >= 12 && line.startsWith("HTTP/1.") && digit(7)
        && line[8] == ' ' && digit(9) && digit(10) && digit(11)
        && (line.size() == 12 || line[12] == ' ');
    if (!wellFormed)
        return fail(Failure::BadHead);
    code = line.mid(9, 3).toInt();
    reason = line.mid(13);
    step = Step::Fields;
}

void HttpReplyParser::takeField(const QByteArray &line)
{
    if (line[0] == ' ' || line[0] == '\t') { // a value folded onto the next line
        // Without a field there is nothing to fold onto, and lastField may be left from an interim
        // reply.
        if (headFields.isEmpty())
            return fail(Failure::BadHead);
        headFields[lastField].second += ' ' + line.trimmed();
        return;
    }
    const int colon = line.indexOf(':');
    const QByteArray name = line.left(colon).trimmed();
    if (colon <= 0 || name.isEmpty())
        return fail(Failure::BadHead);
    const QByteArray value = line.mid(colon + 1).trimmed();
    const auto known = fieldIndex.constFind(name.toLower());
    // "A: 1" and then "a: 2" leave one field, A with "1, 2", which counts once towards
    // maxHeadFields.
    if (known != fieldIndex.constEnd()) {
        lastField = *known;
        headFields[lastField].second += ", " + value;
        return;
    }
    if (headFields.size() >= maxHeadFields)
        return fail(Failure::HeadTooLarge);
    lastField = headFields.size();
    fieldIndex.insert(name.toLower(), lastField);
    headFields.append({ name, value });
}

void HttpReplyParser::endHead()
{
    if (code >= 100 && code < 200 && code != 101) { // an interim reply: the real one follows
        // blockBytes runs on, so interim replies and the final head share one maxHeadBytes.
        headFields.clear();
        fieldIndex.clear();
        step = Step::StatusLine;
        return;
    }
    const int coding = fieldIndex.value("transfer-encoding", -1);
    const int length = fieldIndex.value("content-length", -1);
    // The order matters: a transfer coding wins over a Content-Length, and declaredLength then
    // stays -1.
    if (bodyless || code == 204 || code == 304) {
        currentState = State::Done;
    } else if (coding >= 0) {
        // Only a chunked coding says where the body ends; any other runs to the close.
        const bool chunked = headFields[coding].second.toLower().trimmed().endsWith("chunked");
        framing = chunked ? Framing::Chunked : Framing::UntilClose;
        currentState = State::Body;
        if (chunked)
            startBlock(Step::ChunkSize);
    } else if (length >= 0) {
        declaredLength = parseLength(headFields[length].second);
        if (declaredLength < 0)
            return fail(Failure::BadHead);
        // A repeated length, "5, 5", is handed out as plain "5".
        headFields[length].second = QByteArray::number(declaredLength);
        framing = Framing::Length;
        remaining = declaredLength;
        // Left in Body, an empty body would be reported as CutShort when the connection closes.
        currentState = declaredLength == 0 ? State::Done : State::Body;
    } else {
        framing = Framing::UntilClose;
        currentState = State::Body;
    }
    headComplete = true;
}

// Each chunk's size line, each chunk's end and the trailer as a whole get a fresh byte count, so a
// body of many chunks does not use up the bound.
void HttpReplyParser::startBlock(Step next)
{
    step = next;
    blockBytes = 0;
}

void HttpReplyParser::takeChunkSize(const QByteArray &line)
{
    const qint64 size = parseChunkSize(line);
    if (size < 0)
        return fail(Failure::BadBody);
    if (size == 0)
        return startBlock(Step::Trailer);
    remaining = size;
    step = Step::ChunkData;
}

void HttpReplyParser::readBody(const char *data, qint64 size, qint64 &pos, QByteArray &body)
{
    const qint64 taken = framing == Framing::UntilClose ? size - pos : qMin(size - pos, remaining);
    body.append(data + pos, int(taken));
    pos += taken;
    if (framing == Framing::UntilClose)
        return;
    remaining -= taken;
    if (remaining > 0)
        return;
    // After a chunk's data an empty line must come before the next size.
    if (framing == Framing::Length)
        currentState = State::Done;
    else
        startBlock(Step::ChunkEnd);
}

// read() stops at Failed and end() leaves it alone, so the first failure is the one kept.
void HttpReplyParser::fail(Failure failure)
{
    currentState = State::Failed;
    currentFailure = failure;
}
