#include "capture/live/LiveDetectBackend.h"

// Base64 as the vendor control hands it out: lines of 76 characters ended by CR LF.
QString LiveDetectBackend::wrappedBase64(const QByteArray &bytes)
{
    const QByteArray text = bytes.toBase64();
    QByteArray wrapped;
    for (int at = 0; at < text.size(); at += 76) {
        wrapped += text.mid(at, 76);
        wrapped += "\r\n";
    }
    return QString::fromLatin1(wrapped);
}
