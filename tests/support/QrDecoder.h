#ifndef VESKAR_QRDECODER_H
#define VESKAR_QRDECODER_H

#include <QByteArray>
#include <QImage>

// Reads a QR picture with zbar, a decoder independent of the encoder under test. The picture
// is placed on a white margin first: the client draws no quiet zone, the label's frame gives it.
// Returns the raw bytes of the one symbol found, or a null array.
QByteArray decodeQr(const QImage &image);

#endif // VESKAR_QRDECODER_H
