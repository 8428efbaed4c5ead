#ifndef VESKAR_PICTURELOADER_H
#define VESKAR_PICTURELOADER_H

#include <QByteArray>
#include <QImage>

// Pictures that arrive from outside (the service's captcha and customer photos; the photos the
// development service receives). A small file can declare an enormous picture, whose decoding
// takes gigabytes and seconds, so the size is read from the file's header first: a picture
// that declares no size or more than maxSide pixels in either direction does not load, nor does
// one of a format whose header may understate what it decodes to (only PNG, JPEG and BMP load),
// nor a PNG with a chunk that does not fit in the file.
class PictureLoader
{
public:
    static const int maxSide = 4096;

    // The header is understood and its size within the bound; nothing is decoded.
    static bool isWithinBound(const QByteArray &bytes);
    // The decoded picture, or a null image when it is too large or does not load.
    static QImage load(const QByteArray &bytes);
};

#endif // VESKAR_PICTURELOADER_H
