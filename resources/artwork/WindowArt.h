#ifndef VESKAR_WINDOWART_H
#define VESKAR_WINDOWART_H

#include <QImage>

#include <functional>

class QPainter;
class QRectF;

// The main window's pictures. The window is 800 x 540 with rounded corners; the header, the
// sidebar and the body are separate pictures that meet on square edges.
namespace WindowArt {

using Glyph = std::function<void(QPainter &, const QRectF &)>;

QImage back(); // 800 x 540, whole window area; also stretched elsewhere
QImage top(); // 800 x 52 header bar
QImage logo(); // 36 x 41, also the application icon
QImage desktopIcon(); // 256 x 256, the mark alone, for the desktop entry of the package
QImage left(); // 138 x 488 sidebar
QImage sidebarIcon(const Glyph &glyph); // 90 x 90 tile with a gold glyph
QImage minimize(); // 18 x 16
QImage closeWindow(); // 18 x 18
QImage qrFrame(); // 219 x 227 card around the account-opening QR code
// 164 x 164, what the QR label shows until its first code arrives: a grey card saying the code
// is being fetched, drawn over the frame's plate, whose finder squares would read as a code.
QImage qrWaiting();
QImage identityFrame(); // 388 x 289 card with the two photo wells and value fields
QImage messageFrame(); // 611 x 111 message area

} // namespace WindowArt

#endif // VESKAR_WINDOWART_H
