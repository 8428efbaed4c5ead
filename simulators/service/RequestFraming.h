#ifndef VESKAR_REQUESTFRAMING_H
#define VESKAR_REQUESTFRAMING_H

#include <cstddef>
#include <string>

// Finds where one HTTP/1.1 request ends in the bytes a connection received so far, so that the
// whole request is in hand before a worker parses it. Reads the header block for its framing
// (Content-Length, or chunked transfer coding) and walks chunks as they arrive; it resumes where
// the last call stopped, so a request that trickles in is scanned once.
class RequestFraming
{
public:
    // Header blocks past this are malformed: what a client sends is a few hundred bytes.
    static constexpr std::size_t maxHeaderBytes = 64 * 1024;

    enum class Status {
        Incomplete, // more bytes to come
        Complete, // the request is the first length() bytes
        // The first length() bytes are handed on as they are and the connection ends after the
        // answer: a body past the limit (the parser answers 413) or bytes that are no request.
        Cut,
    };

    explicit RequestFraming(std::size_t maxBodyBytes);

    // `data` holds the bytes received since the request began (the same ones as the last
    // call, and more).
    Status measure(const char *data, std::size_t size);
    std::size_t length() const { return m_length; }
    bool headersComplete() const { return m_bodyStart > 0; }
    // The whole request's size once its header block has declared it; 0 until then, and for
    // chunked or oversized bodies.
    std::size_t declaredSize() const;
    // The client waits for "100 Continue" before it sends the body.
    bool expectsContinue() const { return m_expectsContinue; }

    // For the next request on the connection.
    void reset();

private:
    Status measureHeaders(const char *data, std::size_t size);
    void readFraming(const std::string &headers);
    Status measureChunks(const char *data, std::size_t size);
    Status cut(std::size_t length);

    std::size_t m_maxBodyBytes;
    std::size_t m_scanned = 0; // of the header block, for the search of its end
    std::size_t m_bodyStart = 0; // 0 until the header block is complete
    bool m_chunked = false;
    bool m_expectsContinue = false;
    unsigned long long m_declaredLength = 0;
    // The chunk walk: where the next chunk's size line starts, the body bytes before it, and
    // whether the last chunk was seen (then the trailer follows).
    std::size_t m_chunkAt = 0;
    std::size_t m_chunkData = 0;
    bool m_inTrailer = false;
    std::size_t m_length = 0;
};

#endif // VESKAR_REQUESTFRAMING_H
