#ifndef VESKAR_DIALOGART_H
#define VESKAR_DIALOGART_H

#include <QImage>
#include <QString>

// The dialogs' pictures: rounded panels with a header band, and the picture buttons that carry
// their own words (their widgets have no text).
namespace DialogArt {

QImage loginBack(); // 591 x 315
QImage handleWindow(); // 491 x 239, manual entry
QImage recordDialog(); // 735 x 450, record query
QImage appBackground(); // 404 x 404, recharge, app download and about (stretched to 403 there)
QImage qrPlate(); // 270 x 250, behind the dialogs' QR code
QImage closeRed(); // 27 x 27

enum class ButtonKind { Primary, Neutral, Search };
QImage button(ButtonKind kind, const QString &caption); // 86 x 33

} // namespace DialogArt

#endif // VESKAR_DIALOGART_H
