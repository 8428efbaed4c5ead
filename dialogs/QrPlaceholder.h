#ifndef VESKAR_QRPLACEHOLDER_H
#define VESKAR_QRPLACEHOLDER_H

#include <QPixmap>
#include <QSize>

// What a QR label shows until its first code arrives: a plain grey card saying the code is being
// fetched. It covers the frame picture behind the label, whose corner squares would otherwise
// read as a code to be scanned.
QPixmap qrWaitingPicture(const QSize &size);

#endif // VESKAR_QRPLACEHOLDER_H
