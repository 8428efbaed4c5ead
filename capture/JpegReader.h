#ifndef VESKAR_JPEGREADER_H
#define VESKAR_JPEGREADER_H

#include <QByteArray>
#include <QImage>

// Decodes the JPEG photos of a verification straight into the 32-bit rows a QImage holds, where
// Qt's reader decodes into 24-bit rows and converts each one. It takes only what it gives
// exactly as Qt's reader does, pixels and resolution alike: a colour JPEG whose only marker
// before the picture is JFIF's. Anything else (other markers, grey or CMYK pictures, damaged
// data, a build without libjpeg) gives a null image, and Qt reads it.
namespace jpegReader {

// The picture in `bytes`, whose size the caller has checked; null when left to Qt.
QImage read(const QByteArray &bytes);

} // namespace jpegReader

#endif // VESKAR_JPEGREADER_H
