#ifndef VESKAR_PICTUREHEADER_H
#define VESKAR_PICTUREHEADER_H

#include <QByteArray>
#include <QSize>

// What a PNG or JPEG file declares, found by walking its structure (PNG chunks, JPEG markers)
// without a decoder: a decoder asked for the size already reads every chunk before the picture
// data, and reserves what each one declares. A file whose structure does not hold together
// gives no format.
struct PictureHeader
{
    QByteArray format; // "png" or "jpeg"; empty when the walk failed
    QSize size;
    int scans = 0; // JPEG: the start-of-scan markers, one decoding pass over the picture each

    bool isValid() const { return !format.isEmpty(); }

    // Every chunk lies inside the file, from the IHDR first up to IEND.
    static PictureHeader walkPng(const QByteArray &bytes);
    // Every segment lies inside the file, one frame header before the first scan, up to the end
    // of the image or of the file. Counting stops at one over `scanLimit`.
    static PictureHeader walkJpeg(const QByteArray &bytes, int scanLimit);
};

#endif // VESKAR_PICTUREHEADER_H
