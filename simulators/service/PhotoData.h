#ifndef VESKAR_PHOTODATA_H
#define VESKAR_PHOTODATA_H

#include <QByteArray>

#include <optional>

// Photos as the client and the service exchange them: Base64 text of an image file.
class PhotoData
{
public:
    // The file bytes when the text is Base64 (line breaks allowed) of a picture: a file whose
    // header names a known format and a size within PictureLoader's bound.
    static std::optional<QByteArray> decodePicture(const QByteArray &base64);
    // Base64 with a CRLF after every 76 characters, as customer photos are delivered.
    static QByteArray wrappedBase64(const QByteArray &bytes);
    // A simple drawn face as JPEG, the photo of a QR customer queued without one.
    static QByteArray sampleFaceJpeg();
};

#endif // VESKAR_PHOTODATA_H
