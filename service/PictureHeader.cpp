#include "service/PictureHeader.h"

#include <cstring>

namespace {

quint32 bigEndian(const QByteArray &bytes, qint64 at, int length)
{
    quint32 value = 0;
    for (int i = 0; i < length; ++i)
        value = value << 8 | uchar(bytes.at(int(at) + i));
    return value;
}

bool isJpegFrameHeader(uchar marker)
{
    // SOF0 to SOF15, except DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isStandaloneJpegMarker(uchar marker)
{
    return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01; // RSTn, TEM
}

// The position of the marker that ends the entropy-coded data from `at`: a 0xFF that is not
// a stuffed zero, a restart marker or a fill byte. The end of the file when there is none.
qint64 endOfScanData(const QByteArray &bytes, qint64 at)
{
    const char *const data = bytes.constData();
    const qint64 size = bytes.size();
    // memchr to each 0xFF: they are rare in entropy-coded data, which is most of a photo.
    while (at + 1 < size) {
        const void *found = std::memchr(data + at, 0xFF, std::size_t(size - 1 - at));
        if (!found)
            break;
        at = static_cast<const char *>(found) - data;
        const uchar next = uchar(data[at + 1]);
        if (next != 0x00 && next != 0xFF && !isStandaloneJpegMarker(next))
            return at;
        ++at;
    }
    return size;
}

} // namespace

PictureHeader PictureHeader::walkPng(const QByteArray &bytes)
{
    static const QByteArray signature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
    const int framing = 12; // length, type and CRC around each chunk's data
    const qint64 maxLength = 0x7FFFFFFF;
    if (!bytes.startsWith(signature))
        return {};
    PictureHeader header;
    for (qint64 at = signature.size(); at + framing <= bytes.size();) {
        const qint64 length = bigEndian(bytes, at, 4);
        if (length > maxLength || length > bytes.size() - at - framing)
            return {};
        const QByteArray type = bytes.mid(int(at) + 4, 4);
        if (at == signature.size()) {
            if (type != "IHDR" || length != 13)
                return {};
            const qint64 width = bigEndian(bytes, at + 8, 4);
            const qint64 height = bigEndian(bytes, at + 12, 4);
            if (width > maxLength || height > maxLength)
                return {};
            header.size = QSize(int(width), int(height));
        }
        if (type == "IEND") {
            header.format = QByteArrayLiteral("png");
            return header;
        }
        at += framing + length;
    }
    return {};
}

PictureHeader PictureHeader::walkJpeg(const QByteArray &bytes, int scanLimit)
{
    if (!bytes.startsWith("\xFF\xD8"))
        return {};
    PictureHeader header;
    const qint64 size = bytes.size();
    qint64 at = 2;
    while (at < size) {
        if (uchar(bytes.at(int(at))) != 0xFF)
            return {}; // not a marker where one must be
        while (at < size && uchar(bytes.at(int(at))) == 0xFF)
            ++at; // fill bytes
        if (at >= size)
            break;
        const uchar marker = uchar(bytes.at(int(at)));
        ++at;
        if (marker == 0xD9)
            break; // end of image
        if (marker == 0xD8 || marker == 0x00)
            return {};
        if (isStandaloneJpegMarker(marker))
            continue;
        if (at + 2 > size)
            return {};
        const qint64 length = bigEndian(bytes, at, 2);
        if (length < 2 || at + length > size)
            return {};
        if (isJpegFrameHeader(marker)) {
            // One frame per image, before its scans.
            if (!header.size.isEmpty() || header.scans > 0 || length < 8)
                return {};
            header.size = QSize(int(bigEndian(bytes, at + 5, 2)), int(bigEndian(bytes, at + 3, 2)));
            if (header.size.isEmpty())
                return {}; // a height left to a later DNL marker is not taken
        }
        at += length;
        if (marker == 0xDA) {
            if (header.size.isEmpty())
                return {};
            if (++header.scans > scanLimit)
                break;
            at = endOfScanData(bytes, at);
        }
    }
    if (header.scans == 0)
        return {};
    header.format = QByteArrayLiteral("jpeg");
    return header;
}
