#ifndef VESKAR_PHOTOSTEPS_H
#define VESKAR_PHOTOSTEPS_H

#include <QImage>
#include <QSize>
#include <QString>

// The picture work of a verification, free of widgets: decoding the photos that arrive as
// base64 text, fitting them to the panel, writing the photo files and encoding the card photo
// for the request.
namespace photoSteps {

// The files the panel's pictures are written to, relative to the working directory.
extern const char cardPhotoFile[]; // "zp1.jpg"
extern const char livePhotoFile[]; // "zp2.jpg"

// Where `file` lies: the absolute path in the working directory.
QString absolutePath(const char *file);

// The picture in the base64 text of an image file, format from the data; a null image when the
// text holds none or one larger than PictureLoader allows. Line breaks in the text are skipped.
QImage fromBase64(const QString &text);

// `picture` scaled to fit `size` keeping its aspect ratio, with the fast transformation.
QImage fitted(const QImage &picture, const QSize &size);

// Writes `picture` to `file` in the format of the suffix at default quality, replacing an older
// file in one step (a link in its place is replaced, not followed); a null picture writes
// nothing. False when nothing was written.
bool save(const QImage &picture, const char *file);

// Base64 text of `picture` encoded as JPEG at default quality; empty for a null picture.
QString jpegBase64(const QImage &picture);

// `text` without its carriage returns and line feeds.
QString withoutLineBreaks(QString text);

} // namespace photoSteps

#endif // VESKAR_PHOTOSTEPS_H
