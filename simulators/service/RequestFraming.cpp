#include "simulators/service/RequestFraming.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Transfer codings that may come before "chunked" are not accepted either: the parser takes
// "chunked" alone, as cpp-httplib does.
const char chunked[] = "chunked";

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string &text)
{
    const auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// A line that ends with LF from `at`, or npos while it is incomplete.
std::size_t lineEnd(const char *data, std::size_t size, std::size_t at)
{
    const void *end = std::memchr(data + at, '\n', size - at);
    return end ? std::size_t(static_cast<const char *>(end) - data) : std::string::npos;
}

} // namespace

RequestFraming::RequestFraming(std::size_t maxBodyBytes)
    : m_maxBodyBytes(maxBodyBytes)
{
}

void RequestFraming::reset()
{
    *this = RequestFraming(m_maxBodyBytes);
}

std::size_t RequestFraming::declaredSize() const
{
    if (!headersComplete() || m_chunked || m_declaredLength > m_maxBodyBytes)
        return 0;
    return m_bodyStart + std::size_t(m_declaredLength);
}

RequestFraming::Status RequestFraming::cut(std::size_t length)
{
    m_length = length;
    return Status::Cut;
}

RequestFraming::Status RequestFraming::measure(const char *data, std::size_t size)
{
    if (!headersComplete()) {
        const Status status = measureHeaders(data, size);
        if (!headersComplete())
            return status;
    }
    if (m_chunked)
        return measureChunks(data, size);
    if (m_declaredLength > m_maxBodyBytes)
        return cut(m_bodyStart);
    if (size - m_bodyStart < m_declaredLength)
        return Status::Incomplete;
    m_length = m_bodyStart + std::size_t(m_declaredLength);
    return Status::Complete;
}

RequestFraming::Status RequestFraming::measureHeaders(const char *data, std::size_t size)
{
    // The block ends with an empty line: a CR LF right after a line's LF.
    const std::size_t limit = std::min(size, maxHeaderBytes);
    for (std::size_t at = m_scanned; at + 2 < limit; ++at) {
        if (data[at] == '\n' && data[at + 1] == '\r' && data[at + 2] == '\n') {
            m_bodyStart = at + 3;
            readFraming(std::string(data, at + 1));
            return Status::Incomplete;
        }
    }
    if (size >= maxHeaderBytes)
        return cut(maxHeaderBytes);
    m_scanned = std::max<std::size_t>(limit, 2) - 2;
    return Status::Incomplete;
}

void RequestFraming::readFraming(const std::string &headers)
{
    // The first line is the request line; the first of several equal names counts.
    bool lengthSeen = false;
    bool codingSeen = false;
    bool expectSeen = false;
    std::size_t at = headers.find('\n');
    while (at != std::string::npos && at + 1 < headers.size()) {
        const std::size_t end = headers.find('\n', at + 1);
        const std::string line = headers.substr(at + 1, end - at - 1);
        at = end;
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = lowered(line.substr(0, colon));
        const std::string value = trimmed(line.substr(colon + 1));
        if (name == "content-length" && !lengthSeen) {
            lengthSeen = true;
            m_declaredLength = std::strtoull(value.c_str(), nullptr, 10);
        } else if (name == "transfer-encoding" && !codingSeen) {
            codingSeen = true;
            m_chunked = lowered(value) == chunked;
        } else if (name == "expect" && !expectSeen) {
            expectSeen = true;
            m_expectsContinue = lowered(value) == "100-continue";
        }
    }
    m_chunkAt = m_bodyStart;
}

RequestFraming::Status RequestFraming::measureChunks(const char *data, std::size_t size)
{
    // Chunk framing adds a few bytes to each chunk; tiny chunks must not multiply what is held.
    const std::size_t maxFramedBytes = 2 * m_maxBodyBytes + maxHeaderBytes;
    for (;;) {
        if (m_chunkAt - m_bodyStart > maxFramedBytes)
            return cut(size);
        const std::size_t end = lineEnd(data, size, m_chunkAt);
        if (end == std::string::npos)
            return size - m_chunkAt > maxHeaderBytes ? cut(size) : Status::Incomplete;
        if (m_inTrailer) {
            // The line after the last chunk ends the request (the parser takes an empty one
            // only, and refuses trailers).
            m_length = end + 1;
            return Status::Complete;
        }
        if (!std::isxdigit(static_cast<unsigned char>(data[m_chunkAt])))
            return cut(size);
        const unsigned long long chunk = std::strtoull(data + m_chunkAt, nullptr, 16);
        if (chunk == 0) {
            m_chunkAt = end + 1;
            m_inTrailer = true;
            continue;
        }
        // Data, then CR LF.
        const std::size_t available = size - (end + 1);
        if (m_chunkData + std::min<unsigned long long>(chunk, available) > m_maxBodyBytes)
            return cut(size); // the parser answers 413 once it has read past the limit
        if (chunk >= available || available - chunk < 2)
            return Status::Incomplete;
        m_chunkData += std::size_t(chunk);
        m_chunkAt = end + 1 + std::size_t(chunk) + 2;
    }
}
