/*
 * Paints the shield by stretching shapes defined in a unit square onto the target box, so the mark
 * scales without fixed pixel sizes. The layers go from back to front: the gold shield, a smaller
 * dark one that leaves the gold showing as a rim, then two facets that make up the V.
 */
#include "resources/artwork/LogoMark.h"

#include "resources/artwork/ArtKit.h"
#include "resources/artwork/Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace LogoMark {

namespace {

// The shield in a unit square: curved shoulders, straight flanks, a rounded point.
QPainterPath unitShield()
{
    QPainterPath s;
    s.moveTo(0.5, 0.0);
    s.cubicTo(0.68, 0.09, 0.86, 0.12, 1.0, 0.12);
    s.lineTo(1.0, 0.5);
    s.cubicTo(1.0, 0.76, 0.76, 0.92, 0.5, 1.0);
    s.cubicTo(0.24, 0.92, 0.0, 0.76, 0.0, 0.5);
    s.lineTo(0.0, 0.12);
    s.cubicTo(0.14, 0.12, 0.32, 0.09, 0.5, 0.0);
    s.closeSubpath();
    return s;
}

QTransform fitUnit(const QRectF &r)
{
    // Maps (0, 0) to the top left of r and (1, 1) to its bottom right, stretching each axis on its
    // own.
    return QTransform(r.width(), 0, 0, r.height(), r.left(), r.top());
}

QPolygonF facet(std::initializer_list<QPointF> unitPoints, const QTransform &t)
{
    return t.map(QPolygonF(unitPoints));
}

void fillFacet(QPainter &p, const QPolygonF &shape, const QColor &from, const QColor &to)
{
    const QRectF b = shape.boundingRect();
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.setBrush(g);
    p.drawPolygon(shape);
}

} // namespace

void draw(QPainter &p, const QRectF &box)
{
    p.save();
    p.setPen(Qt::NoPen);
    const QTransform outer = fitUnit(box);
    p.fillPath(outer.map(unitShield()), ArtKit::goldBrush(box));

    // The face is inset by the same rim on every side, a twelfth of the width.
    const qreal rim = box.width() / 12;
    // For a box 34 wide the rim is 2.83, so the insets are 2.83 at the sides, 3.12 at the top and
    // 3.68 at the bottom.
    const QRectF faceBox = box.adjusted(rim, rim * 1.1, -rim, -rim * 1.3);
    QLinearGradient face(faceBox.topLeft(), faceBox.bottomLeft());
    face.setColorAt(0, Palette::inkHeader());
    face.setColorAt(1, Palette::inkDeep());
    p.fillPath(fitUnit(faceBox).map(unitShield()), face);

    const QTransform v = fitUnit(faceBox);
    fillFacet(p, facet({ { 0.16, 0.22 }, { 0.36, 0.22 }, { 0.5, 0.56 }, { 0.5, 0.84 } }, v),
        Palette::goldPale(), Palette::gold());
    // Both facets share the edge from (0.5, 0.56) to (0.5, 0.84); the lighter left and darker
    // right side make it read as a fold.
    fillFacet(p, facet({ { 0.5, 0.56 }, { 0.64, 0.22 }, { 0.84, 0.22 }, { 0.5, 0.84 } }, v),
        Palette::gold(), Palette::goldDeep());
    p.restore();
}

} // namespace LogoMark
