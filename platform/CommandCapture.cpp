/*
 * Pulls an identifier out of captured output by finding its heading, skipping past it and dropping
 * layout characters.
 */
#include "platform/CommandCapture.h"

#include <cstring>

namespace {

bool isLayout(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

} // namespace

bool extractAfterMarker(
    const QByteArray &captured, const char *marker, int skip, char *out, int outSize)
{
    const int position = captured.indexOf(marker);
    if (position < 0)
        return false;
    QByteArray text;
    for (int i = position + skip; i < captured.size(); ++i) {
        if (!isLayout(captured.at(i)))
            text.append(captured.at(i));
    }
    // Keeps the caller's last zero as terminator: with outSize 260, 259 bytes fit and 260 do not.
    if (text.size() > outSize - 1)
        return false;
    std::memcpy(out, text.constData(), size_t(text.size()));
    return true;
}
