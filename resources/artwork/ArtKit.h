#ifndef VESKAR_ARTKIT_H
#define VESKAR_ARTKIT_H

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

// Drawing primitives every picture family shares: canvases, panels, gold rules, corner ticks,
// glows and text in the CJK font. Everything is anti-aliased and deterministic, so a redraw
// gives the same files.
namespace ArtKit {

// Transparent canvas at 96 dpi, so point sizes match what the widgets show.
QImage canvas(QSize size);
// Draws into a fresh canvas and returns it; a non-zero seed adds grain (for large gradients).
QImage paint(QSize size, const std::function<void(QPainter &)> &draw, quint32 grainSeed = 0);
// Same painter set-up for every picture: anti-aliasing and smooth pixmap scaling on.
void prepare(QPainter &p);

// Which corners of a panel are rounded; the main window's pieces join on square edges.
enum Corner { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, AllCorners = 15 };
QPainterPath roundedPath(const QRectF &r, qreal radius, int corners = AllCorners);

// A panel: vertical gradient from top to bottom, then a light hairline just inside its edge.
void panel(QPainter &p, const QPainterPath &shape, const QRectF &bounds, const QColor &top,
    const QColor &bottom);
void hairline(QPainter &p, const QPainterPath &shape, const QColor &colour);

// A 1-px line from a to b whose colour fades in and out along its length; `peak` (0..1) is
// where it is strongest.
void fadingRule(
    QPainter &p, QPointF a, QPointF b, const QColor &colour, qreal peak = 0.5, qreal width = 1.0);
// Short L-shaped marks at the four corners of r, as on a scanner's viewfinder.
void cornerTicks(QPainter &p, const QRectF &r, qreal length, const QColor &colour, qreal width);
// A soft round light, for warmth behind a logo or across a background.
void glow(QPainter &p, QPointF centre, qreal radius, const QColor &colour);
// A shadow under a rounded shape, faked with stacked translucent outlines (no blur needed).
void softShadow(QPainter &p, const QRectF &r, qreal radius, int spread, qreal alpha);
// A raised panel on the window body: dark gradient, hairline edge.
void card(QPainter &p, const QRectF &r, qreal radius);
// A recessed area (photo well, value field): darker than what it sits on.
void well(QPainter &p, const QRectF &r, qreal radius, qreal depth);
// A gold fill running from pale at the top to deep at the bottom of r.
QBrush goldBrush(const QRectF &r);

// The CJK font the pictures use, sized in pixels.
QFont cjkFont(qreal pixels, bool bold);
void text(QPainter &p, const QRectF &r, const QString &s, const QFont &f, const QColor &colour,
    int flags);

// Fine noise on opaque pixels, against banding in large dark gradients.
void grain(QImage &image, int strength, quint32 seed);

} // namespace ArtKit

#endif // VESKAR_ARTKIT_H
