// The reply parser on its own: the input is what a connection delivers, its first byte the size
// of the pieces it arrives in. Read in pieces or in one, the reply must read the same, and
// nothing read may pass the input or the bounds.
#include "service/HttpReplyParser.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Reading
{
    HttpReplyParser parser;
    QByteArray body;
};

void readIn(Reading &reading, const QByteArray &bytes, int piece)
{
    for (int i = 0; i < bytes.size(); i += piece)
        reading.parser.read(bytes.constData() + i, qMin(piece, bytes.size() - i), reading.body);
    reading.parser.end();
}

bool same(const HttpReplyParser &a, const HttpReplyParser &b)
{
    return a.state() == b.state() && a.failure() == b.failure() && a.statusCode() == b.statusCode()
        && a.reasonPhrase() == b.reasonPhrase() && a.fields() == b.fields()
        && a.contentLength() == b.contentLength() && a.headRead() == b.headRead();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int piece = 1 + data[0] % 64;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    Reading whole;
    Reading pieces;
    readIn(whole, bytes, qMax(1, bytes.size()));
    readIn(pieces, bytes, piece);
    if (!same(whole.parser, pieces.parser) || whole.body != pieces.body)
        __builtin_trap();
    const HttpReplyParser &parser = whole.parser;
    if (whole.body.size() > bytes.size() || parser.fields().size() > HttpReplyParser::maxHeadFields)
        __builtin_trap();
    const bool lengthDone
        = parser.state() == HttpReplyParser::State::Done && parser.contentLength() >= 0;
    if (lengthDone && whole.body.size() != parser.contentLength())
        __builtin_trap();
    return 0;
}
