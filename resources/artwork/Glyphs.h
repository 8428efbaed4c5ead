#ifndef VESKAR_GLYPHS_H
#define VESKAR_GLYPHS_H

#include <QColor>
#include <QRectF>

class QPainter;

// Line icons in one drawing style (round caps, one stroke width per use), each fitted into a box.
namespace Glyphs {

// Viewfinder corners around a small QR symbol: "scan to open an account".
void scanCode(QPainter &p, const QRectF &box, const QColor &colour, qreal stroke);
// A phone with an arrow coming down onto it: "download the app".
void phoneDownload(QPainter &p, const QRectF &box, const QColor &colour, qreal stroke);
// An "i" in a ring: "about".
void info(QPainter &p, const QRectF &box, const QColor &colour, qreal stroke);
void magnifier(QPainter &p, const QRectF &box, const QColor &colour, qreal stroke);
void cross(QPainter &p, const QRectF &box, const QColor &colour, qreal stroke);
void dash(QPainter &p, const QRectF &box, const QColor &colour, qreal stroke);
// Filled head and shoulders, the placeholder of an empty photo slot.
void silhouette(QPainter &p, const QRectF &box, const QColor &colour);
// The three finder squares of a QR symbol, the placeholder of a QR code still loading.
void qrFinders(QPainter &p, const QRectF &box, const QColor &colour);

} // namespace Glyphs

#endif // VESKAR_GLYPHS_H
