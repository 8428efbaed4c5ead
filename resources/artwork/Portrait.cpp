/*
 * Paints the face in layers on the reference sheet, after draw() has set up one transform that
 * maps sheet units to the target. Later layers hide the edges of earlier ones, so the order in
 * draw() matters: the head covers the top of the neck, and the front hair covers the top of the
 * head. The layers also share the painter's pen, which each one leaves at NoPen for the next,
 * while brushes are set where they are needed.
 */
#include "resources/artwork/Portrait.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

const QRectF kSheet(0, 0, 480, 640);
const qreal kCentreX = 240;
// The eyes lie 48 units either side of the centre line, and brows() relies on that to tell left
// from right.
const QPointF kEyes[] = { { 192, 282 }, { 288, 282 } };

QPainterPath headShape()
{
    QPainterPath s;
    s.moveTo(kCentreX, 148);
    s.cubicTo(318, 148, 352, 206, 352, 278);
    s.cubicTo(352, 352, 310, 424, kCentreX, 430);
    s.cubicTo(170, 424, 128, 352, 128, 278);
    s.cubicTo(128, 206, 162, 148, kCentreX, 148);
    s.closeSubpath();
    return s;
}

QPainterPath mirrored(const QPainterPath &half)
{
    // Maps x to 480 - x, so a point at x 108 gets its twin at 372 and the centre line stays put.
    return QTransform(-1, 0, 0, 1, 2 * kCentreX, 0).map(half);
}

} // namespace

Portrait::Portrait(const Look &look)
    : m_look(look)
{
}

void Portrait::draw(QPainter &p, const QRectF &target) const
{
    p.save();
    // Set before the transform, so the clip is in the target's own coordinates. It replaces a clip
    // the caller had set until restore().
    p.setClipRect(target);
    // The larger ratio makes the sheet cover the target and crops the other direction. For 102 x
    // 126 the ratios are 0.2125 and 0.197, and a zoom of 1.08 makes the scale 0.2295.
    const qreal scale
        = qMax(target.width() / kSheet.width(), target.height() / kSheet.height()) * m_look.zoom;
    // These calls act on a sheet point in reverse: it is first moved so that focus becomes the
    // origin, then scaled, then put at the target's centre.
    p.translate(target.center());
    p.scale(scale, scale);
    p.translate(-m_look.focus);
    p.setPen(Qt::NoPen);
    background(p);
    hairBehind(p);
    body(p);
    head(p);
    hairFront(p);
    brows(p);
    eyes(p);
    noseAndMouth(p);
    p.restore();
}

QColor Portrait::shade(int darker) const
{
    // darker() takes a percentage: 100 leaves the skin tone as it is, 140 divides its brightness
    // by 1.4.
    return m_look.skin.darker(darker);
}

void Portrait::background(QPainter &p) const
{
    // Wider than the sheet, so a zoomed-out framing never shows an edge.
    const QRectF area = kSheet.adjusted(-400, -400, 400, 400);
    // Beyond its two ends the gradient holds the end colours, which fills the added 400 units
    // above and below.
    QLinearGradient fill(kSheet.topLeft(), kSheet.bottomLeft());
    fill.setColorAt(0, m_look.backgroundTop);
    fill.setColorAt(1, m_look.backgroundBottom);
    p.fillRect(area, fill);
    QRadialGradient light(QPointF(kCentreX, 260), 300);
    light.setColorAt(0, QColor(255, 255, 255, 70));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(area, light);
}

void Portrait::hairBehind(QPainter &p) const
{
    if (!m_look.longHair)
        return;
    QPainterPath half;
    half.moveTo(kCentreX, 130);
    half.cubicTo(150, 130, 104, 200, 108, 300);
    half.cubicTo(110, 400, 96, 470, 120, 520);
    half.lineTo(kCentreX, 520);
    half.closeSubpath();
    // Uniting the halves removes their shared edge on the centre line, where two separate
    // antialiased fills could show a seam.
    QPainterPath hair = half.united(mirrored(half));
    p.fillPath(hair, m_look.hair.darker(115));
}

void Portrait::body(QPainter &p) const
{
    // The neck widens into the shoulders and is shaded where the jaw falls on it.
    QPainterPath neckShape;
    neckShape.moveTo(206, 380);
    neckShape.lineTo(274, 380);
    neckShape.cubicTo(276, 430, 280, 452, 292, 472);
    neckShape.lineTo(188, 472);
    neckShape.cubicTo(200, 452, 204, 430, 206, 380);
    neckShape.closeSubpath();
    QLinearGradient neck(QPointF(0, 400), QPointF(0, 472));
    neck.setColorAt(0, shade(140));
    neck.setColorAt(0.45, shade(114));
    neck.setColorAt(1, shade(106));
    p.fillPath(neckShape, neck);

    QPainterPath half;
    half.moveTo(kCentreX, 462);
    half.cubicTo(206, 462, 186, 458, 156, 468);
    // The torso runs 20 units past the sheet's bottom, because a focus below the middle shows more
    // there: with focus y 330 and zoom 1 a 480 x 640 target reaches down to 650.
    half.cubicTo(86, 488, 54, 544, 46, 660);
    half.lineTo(kCentreX, 660);
    half.closeSubpath();
    const QPainterPath torso = half.united(mirrored(half));
    QLinearGradient cloth(QPointF(0, 460), QPointF(0, 640));
    cloth.setColorAt(0, m_look.shirt.lighter(112));
    cloth.setColorAt(1, m_look.shirt.darker(125));
    p.fillPath(torso, cloth);

    // The torso has covered the foot of the neck, so this patch of skin opens the shirt again,
    // down to y 494 at the centre.
    QPainterPath neckline;
    neckline.moveTo(200, 462);
    neckline.quadTo(kCentreX, 526, 280, 462);
    neckline.closeSubpath();
    p.fillPath(neckline, shade(108));
    if (!m_look.shirtCollar)
        return;
    QPainterPath flap;
    flap.moveTo(194, 458);
    flap.lineTo(kCentreX, 526);
    flap.lineTo(214, 540);
    flap.lineTo(172, 478);
    flap.closeSubpath();
    const QPainterPath collar = flap.united(mirrored(flap));
    p.fillPath(collar, QColor(246, 247, 250));
    // Pen widths are sheet units too and shrink with the scale, here to about half a pixel at a
    // scale of 0.23.
    p.setPen(QPen(QColor(0, 0, 0, 40), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(collar);
    p.setPen(Qt::NoPen);
}

void Portrait::head(QPainter &p) const
{
    // The ears go in before the face, which covers their inner part and leaves about 16 units
    // visible on each side.
    if (!m_look.longHair) {
        p.setBrush(shade(110));
        p.drawEllipse(QPointF(130, 292), 18, 32);
        p.drawEllipse(QPointF(350, 292), 18, 32);
    }

    // The light sits a little left of the face's centre line. The tone falls to plain skin at 0.7
    // of the radius, 133 units out, so the chin, 169 units away, is already in the shaded part.
    QRadialGradient skin(QPointF(226, 262), 190);
    skin.setColorAt(0, m_look.skin.lighter(106));
    skin.setColorAt(0.7, m_look.skin);
    skin.setColorAt(1, shade(118));
    p.fillPath(headShape(), skin);

    for (qreal x : { 182.0, 298.0 }) {
        // The glow fades to nothing at 34 units, the radius of the ellipse, so its rim does not
        // show.
        QRadialGradient blush(QPointF(x, 338), 34);
        blush.setColorAt(0, QColor(236, 120, 120, 70));
        blush.setColorAt(1, QColor(236, 120, 120, 0));
        p.setBrush(blush);
        p.drawEllipse(QPointF(x, 338), 34, 34);
    }
}

void Portrait::hairFront(QPainter &p) const
{
    QPainterPath hair;
    hair.moveTo(124, 300);
    hair.cubicTo(104, 176, 176, 116, 250, 118);
    hair.cubicTo(334, 120, 380, 184, 356, 300);
    // From here the outline runs back across the forehead as the fringe.
    hair.cubicTo(350, 252, 336, 220, 306, 206);
    hair.cubicTo(266, 220, 206, 214, 170, 196);
    hair.cubicTo(148, 222, 134, 258, 124, 300);
    hair.closeSubpath();
    QLinearGradient fill(QPointF(0, 118), QPointF(0, 300));
    fill.setColorAt(0, m_look.hair.lighter(125));
    fill.setColorAt(1, m_look.hair);
    p.fillPath(hair, fill);
    // A soft highlight on the crown, so the hair reads as a volume and not a cut-out.
    QRadialGradient sheen(QPointF(220, 150), 90);
    sheen.setColorAt(0, QColor(255, 255, 255, 46));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillPath(hair, sheen);
}

void Portrait::brows(QPainter &p) const
{
    p.setPen(QPen(m_look.hair.darker(110), 8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (const QPointF &e : kEyes) {
        // side points away from the nose, so one set of offsets serves both brows: the outer ends
        // land at x 168 and 312, the inner ones at 214 and 266.
        const qreal side = e.x() < kCentreX ? -1 : 1;
        QPainterPath brow;
        brow.moveTo(e.x() + side * 24, e.y() - 28);
        brow.quadTo(e.x() + side * 4, e.y() - 44, e.x() - side * 22, e.y() - 34);
        p.drawPath(brow);
    }
    p.setPen(Qt::NoPen);
}

void Portrait::eyes(QPainter &p) const
{
    for (const QPointF &e : kEyes)
        eye(p, e);
}

void Portrait::eye(QPainter &p, QPointF c) const
{
    QPainterPath almond;
    almond.moveTo(c.x() - 27, c.y());
    // A quadratic curve with level ends rises only halfway to its control point, so the eye opens
    // 13 units above and 10 below its centre.
    almond.quadTo(c.x(), c.y() - 26, c.x() + 27, c.y());
    almond.quadTo(c.x(), c.y() + 20, c.x() - 27, c.y());
    p.fillPath(almond, QColor(250, 250, 248));
    p.save();
    // The iris has a radius of 14 and is taller than the opening, so the lids have to cut it off.
    // This clip replaces the one from draw() until restore().
    p.setClipPath(almond);
    QRadialGradient iris(c, 14);
    iris.setColorAt(0, QColor(120, 78, 44));
    iris.setColorAt(1, QColor(62, 38, 22));
    p.setBrush(iris);
    p.drawEllipse(c, 14, 14);
    p.setBrush(QColor(20, 14, 10));
    p.drawEllipse(c, 6.5, 6.5);
    p.setBrush(Qt::white);
    // The highlight's offset is the same in both eyes and not mirrored, as light from one side
    // would give.
    p.drawEllipse(c + QPointF(5, -5), 4, 4);
    p.restore();
    QPainterPath lid;
    lid.moveTo(c.x() - 29, c.y() + 1);
    lid.quadTo(c.x(), c.y() - 28, c.x() + 29, c.y() + 1);
    p.setPen(QPen(QColor(50, 34, 26), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(lid);
    p.setPen(Qt::NoPen);
}

void Portrait::noseAndMouth(QPainter &p) const
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(shade(128), 3.5, Qt::SolidLine, Qt::RoundCap));
    QPainterPath nose;
    nose.moveTo(246, 296);
    nose.quadTo(252, 322, 244, 338);
    nose.moveTo(226, 340);
    nose.quadTo(kCentreX, 348, 254, 340);
    p.drawPath(nose);

    QPainterPath lips;
    lips.moveTo(204, 370);
    lips.quadTo(kCentreX, 382, 276, 370);
    lips.quadTo(kCentreX, 408, 204, 370);
    lips.closeSubpath();
    p.setPen(Qt::NoPen);
    p.fillPath(lips, QColor(196, 96, 98));
    p.setPen(QPen(QColor(120, 50, 52), 2.5, Qt::SolidLine, Qt::RoundCap));
    QPainterPath smile;
    smile.moveTo(204, 370);
    // At the centre the mouth line passes y 379, between the lips' edges at 376 and 389.
    smile.quadTo(kCentreX, 388, 276, 370);
    p.drawPath(smile);
    p.setPen(Qt::NoPen);
}
