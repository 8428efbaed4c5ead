#ifndef VESKAR_PICTURELOADER_H
#define VESKAR_PICTURELOADER_H

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures that arrive from outside (the service's captcha and customer photos, the card photo
// the reader library leaves, the live control's face; the photos the development service
// receives). A small file can declare an enormous picture, whose decoding takes gigabytes and
// seconds, so the file's structure is walked first, before any decoder sees it: a picture that
// declares no size or more than maxSide pixels in either direction does not load, nor does a
// JPEG of more than maxScans scans, nor a PNG with a chunk that does not fit in the file, nor
// one of a format whose header may understate what it decodes to (only PNG, JPEG and BMP load).
class PictureLoader
{
public:
    static const int maxSide = 4096;
    // A camera or an encoder's progressive mode writes about ten; each scan is one more decoding
    // pass over the whole picture.
    static const int maxScans = 100;
    // Largest file loadFile reads: a picture at the bound, four bytes a pixel, and its header.
    static const qint64 maxFileBytes = qint64(maxSide) * maxSide * 4 + 1024 * 1024;

    // The header is understood and its size within the bound; nothing is decoded.
    static bool isWithinBound(const QByteArray &bytes);
    // The decoded picture, or a null image when it is too large or does not load.
    static QImage load(const QByteArray &bytes);
    // The same for a file: only a regular file up to maxFileBytes is read.
    static QImage loadFile(const QString &path);
};

#endif // VESKAR_PICTURELOADER_H
