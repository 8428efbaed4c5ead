/*
 * Supplies the QPainter building blocks from which the pictures are composed. paint() is the usual
 * way in: it makes a transparent canvas, sets the render hints, runs the caller's drawing and adds
 * grain last if a seed was given. Shapes come from roundedPath(), which card() and well() fill
 * with panel() and edge with hairline(). The helpers that change pen, brush or font save and
 * restore the painter, so a caller's own settings survive them.
 */
#include "resources/artwork/ArtKit.h"

#include "resources/artwork/Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>

namespace ArtKit {

namespace {

// 96 dots per inch over 0.0254 m per inch is 3779.5, rounded up.
const int kDotsPerMeter96Dpi = 3780;

// The direction from a corner to the centre of its arc, in image coordinates where y grows
// downwards: from the top right the centre lies left and down, hence -1, 1.
QPointF arcCentreOffset(int corner)
{
    switch (corner) {
    case TopLeft:
        return { 1, 1 };
    case TopRight:
        return { -1, 1 };
    case BottomRight:
        return { -1, -1 };
    default:
        return { 1, -1 };
    }
}

// Moves to a corner point, rounded or not, walking the outline clockwise.
void cornerTo(
    QPainterPath &path, QPointF corner, int which, qreal radius, bool rounded, qreal startAngle)
{
    if (!rounded) {
        path.lineTo(corner);
        return;
    }
    // For a top right corner at 100, 0 and radius 10, d is -10, 10 and the arc's square is 80, 0,
    // 20 x 20. The arc then runs from 90, 0 to 100, 10.
    const QPointF d = arcCentreOffset(which) * radius;
    const QRectF arc(
        corner.x() + d.x() - radius, corner.y() + d.y() - radius, 2 * radius, 2 * radius);
    // arcTo first joins the current point to the start of the arc, which draws the straight side.
    // The negative sweep goes clockwise.
    path.arcTo(arc, startAngle, -90);
}

QColor transparent(QColor c)
{
    c.setAlpha(0);
    return c;
}

int clampChannel(int v)
{
    return std::clamp(v, 0, 255);
}

} // namespace

QImage canvas(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(kDotsPerMeter96Dpi);
    image.setDotsPerMeterY(kDotsPerMeter96Dpi);
    return image;
}

QImage paint(QSize size, const std::function<void(QPainter &)> &draw, quint32 grainSeed)
{
    QImage image = canvas(size);
    {
        // The block ends the painter before grain() writes to the same pixels directly.
        QPainter p(&image);
        prepare(p);
        draw(p);
    }
    if (grainSeed)
        grain(image, 1, grainSeed);
    return image;
}

void prepare(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::TextAntialiasing);
}

QPainterPath roundedPath(const QRectF &r, qreal radius, int corners)
{
    QPainterPath path;
    // Starts where the top left arc will end, so that closing the path leaves no stray segment.
    path.moveTo(r.left() + ((corners & TopLeft) ? radius : 0), r.top());
    // The last argument is where on its circle each arc begins, in Qt's degrees counted
    // anticlockwise from three o'clock: 90 is the top, 0 the right, 270 the bottom, 180 the left.
    cornerTo(path, r.topRight(), TopRight, radius, corners & TopRight, 90);
    cornerTo(path, r.bottomRight(), BottomRight, radius, corners & BottomRight, 0);
    cornerTo(path, r.bottomLeft(), BottomLeft, radius, corners & BottomLeft, 270);
    cornerTo(path, r.topLeft(), TopLeft, radius, corners & TopLeft, 180);
    path.closeSubpath();
    return path;
}

void panel(QPainter &p, const QPainterPath &shape, const QRectF &bounds, const QColor &top,
    const QColor &bottom)
{
    QLinearGradient fill(bounds.topLeft(), bounds.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillPath(shape, fill);
}

void hairline(QPainter &p, const QPainterPath &shape, const QColor &colour)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 1));
    p.drawPath(shape);
    p.restore();
}

void fadingRule(QPainter &p, QPointF a, QPointF b, const QColor &colour, qreal peak, qreal width)
{
    QLinearGradient g(a, b);
    g.setColorAt(0, transparent(colour));
    // Kept off 0 and 1 because a second stop at the same position replaces the first, and the line
    // would lose one of its fades.
    g.setColorAt(std::clamp(peak, 0.01, 0.99), colour);
    g.setColorAt(1, transparent(colour));
    p.save();
    p.setPen(QPen(QBrush(g), width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(a, b);
    p.restore();
}

void cornerTicks(QPainter &p, const QRectF &r, qreal length, const QColor &colour, qreal width)
{
    p.save();
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF corners[4] = { r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft() };
    const QPointF along[4] = { { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } };
    for (int i = 0; i < 4; ++i) {
        // along[i] is the side leaving corner i clockwise and along[(i + 3) % 4] the side arriving
        // at it. At the top left the arriving side runs up, so its negative puts the first arm
        // below the corner.
        const QPointF before = -along[(i + 3) % 4] * length;
        const QPointF after = along[i] * length;
        p.drawPolyline(QPolygonF({ corners[i] + before, corners[i], corners[i] + after }));
    }
    p.restore();
}

void glow(QPainter &p, QPointF centre, qreal radius, const QColor &colour)
{
    QRadialGradient g(centre, radius);
    g.setColorAt(0, colour);
    g.setColorAt(1, transparent(colour));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

void softShadow(QPainter &p, const QRectF &r, qreal radius, int spread, qreal alpha)
{
    p.save();
    p.setPen(Qt::NoPen);
    // The layers add up: the middle lies under all of them, the outer rim under one. With spread 5
    // and alpha 0.4 each layer has alpha 20 of 255. Every layer sits one pixel low, so the shadow
    // falls downwards.
    for (int i = spread; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, qRound(255 * alpha / spread)));
        p.drawRoundedRect(r.adjusted(-i, -i + 1, i, i + 1), radius + i, radius + i);
    }
    p.restore();
}

void card(QPainter &p, const QRectF &r, qreal radius)
{
    const QPainterPath shape = roundedPath(r, radius);
    panel(p, shape, r, Palette::withAlpha(Palette::inkRaised(), 0.92),
        Palette::withAlpha(Palette::inkBase(), 0.92));
    // Half a pixel in, a one-pixel pen covers whole pixels instead of blurring over two; the
    // radius shrinks with it to keep the curves parallel.
    hairline(p, roundedPath(r.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5), Palette::hairline());
}

void well(QPainter &p, const QRectF &r, qreal radius, qreal depth)
{
    const QPainterPath shape = roundedPath(r, radius);
    // Darker at the top than at the bottom: depth 0.16 gives alpha 49 and 33. A depth above about
    // 0.83 would push the first alpha past 255.
    panel(p, shape, r, QColor(0, 0, 0, qRound(255 * depth * 1.2)),
        QColor(0, 0, 0, qRound(255 * depth * 0.8)));
    hairline(p, roundedPath(r.adjusted(0.5, 0.5, -0.5, -0.5), qMax(0.0, radius - 0.5)),
        Palette::divider());
}

QBrush goldBrush(const QRectF &r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, Palette::goldPale());
    g.setColorAt(0.45, Palette::gold());
    g.setColorAt(1, Palette::goldDeep());
    return QBrush(g);
}

QFont cjkFont(qreal pixels, bool bold)
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(qRound(pixels));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferVerticalHinting);
    return f;
}

void text(
    QPainter &p, const QRectF &r, const QString &s, const QFont &f, const QColor &colour, int flags)
{
    p.save();
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r, flags, s);
    p.restore();
}

void grain(QImage &image, int strength, quint32 seed)
{
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The upper bound is exclusive, so strength 1 gives -1, 0 or 1. The number is drawn
            // before the pixel is looked at, which ties the noise to seed and position, not to the
            // picture.
            const int n = random.bounded(-strength, strength + 1);
            const QRgb c = line[x];
            // qRgb below writes full alpha, so a translucent pixel must be skipped or it would
            // turn opaque.
            if (qAlpha(c) != 255 || n == 0)
                continue;
            // One offset for all three channels shifts the brightness and, short of clamping, not
            // the tint.
            line[x] = qRgb(
                clampChannel(qRed(c) + n), clampChannel(qGreen(c) + n), clampChannel(qBlue(c) + n));
        }
    }
}

} // namespace ArtKit
