/*
 * Draws the icons from strokes and fills whose sizes are fractions of the box or of the stroke
 * width passed in, so each icon scales with its caller. The line icons change pen and brush
 * between save and restore, and square() centres the shapes that need equal sides. silhouette and
 * qrFinders only fill paths and rects, which leaves the painter's pen and brush alone, so they
 * need no save.
 */
#include "resources/artwork/Glyphs.h"

#include "resources/artwork/ArtKit.h"

#include <QPainter>
#include <QPainterPath>

namespace Glyphs {

namespace {

QPen linePen(const QColor &colour, qreal stroke)
{
    return QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A QR finder: a square ring with a solid square in its middle.
void finder(QPainter &p, const QRectF &r, const QColor &colour)
{
    // A finder is 7 modules wide: for r 70 wide the unit is 10, the ring 10 thick and the centre
    // square 30. r has to be square, because the unit comes from the width alone.
    const qreal unit = r.width() / 7;
    QPainterPath ring;
    ring.addRect(r);
    // The path's default odd-even fill turns this second rect into a hole, so whatever lies
    // beneath shows between ring and centre.
    ring.addRect(r.adjusted(unit, unit, -unit, -unit));
    p.fillPath(ring, colour);
    p.fillRect(r.adjusted(2 * unit, 2 * unit, -2 * unit, -2 * unit), colour);
}

QRectF square(const QRectF &box, qreal fraction)
{
    // The shorter side decides, so the square stays inside an oblong box as long as fraction is at
    // most 1.
    const qreal side = qMin(box.width(), box.height()) * fraction;
    return QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
}

} // namespace

void scanCode(QPainter &p, const QRectF &box, const QColor &colour, qreal stroke)
{
    const QRectF frame = square(box, 1.0);
    ArtKit::cornerTicks(p, frame, frame.width() * 0.26, colour, stroke);

    // At icon size a real symbol turns to mush: three open finders and a few bold modules.
    const QRectF code = square(box, 0.58);
    // Two finders of 0.4 leave a gap of 0.2 between them. In a 38 pixel box the code is about 22
    // wide, a finder 8.8 and the gap 4.4.
    const qreal f = code.width() * 0.4;
    const qreal ring = stroke * 0.7;
    const QPointF finders[]
        = { code.topLeft(), { code.right() - f, code.top() }, { code.left(), code.bottom() - f } };
    p.save();
    for (const QPointF &at : finders) {
        const QRectF r(at, QSizeF(f, f));
        p.setPen(QPen(colour, ring));
        p.setBrush(Qt::NoBrush);
        // The pen straddles the rect's edge, so half its width is taken off each side to keep the
        // ring's outer edge on r.
        p.drawRect(r.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
        p.fillRect(r.adjusted(f * 0.34, f * 0.34, -f * 0.34, -f * 0.34), colour);
    }
    // Five modules fill the corner that has no finder, four in its corners and one in the middle.
    // At 0.36 of f the middle one runs from 0.32 to 0.68 and overlaps the others by 0.04, so no
    // gaps open between them.
    const qreal m = f * 0.36;
    const QPointF data = code.bottomRight() - QPointF(f, f);
    for (const QPointF &d : { QPointF(0, 0), QPointF(f - m, 0), QPointF(f - m, f - m),
             QPointF((f - m) / 2, (f - m) / 2), QPointF(0, f - m) })
        p.fillRect(QRectF(data + d, QSizeF(m, m)), colour);
    p.restore();
}

void phoneDownload(QPainter &p, const QRectF &box, const QColor &colour, qreal stroke)
{
    p.save();
    p.setPen(linePen(colour, stroke));
    p.setBrush(Qt::NoBrush);
    const qreal h = box.height();
    // The height fills the box and the width follows from it, so a box narrower than 0.58 of its
    // height would let the phone stick out at the sides.
    const qreal w = h * 0.58;
    const QRectF body(box.center().x() - w / 2, box.top(), w, h);
    p.drawRoundedRect(body, w * 0.18, w * 0.18);
    p.drawLine(QPointF(body.center().x() - w * 0.12, body.top() + h * 0.09),
        QPointF(body.center().x() + w * 0.12, body.top() + h * 0.09));
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(body.center().x(), body.bottom() - h * 0.09), stroke * 0.8, stroke * 0.8);

    // The arrow sits in the screen and lands on a tray line.
    p.setPen(linePen(colour, stroke));
    p.setBrush(Qt::NoBrush);
    const qreal cx = body.center().x();
    const qreal top = body.top() + h * 0.24;
    // The tip at 0.62 and the tray at 0.71 of the height keep clear of the button dot at 0.91. The
    // arrowhead's arms go back 0.2 w both across and up, which sets them at 45 degrees.
    const qreal tip = body.top() + h * 0.62;
    p.drawLine(QPointF(cx, top), QPointF(cx, tip));
    p.drawPolyline(QPolygonF({ QPointF(cx - w * 0.2, tip - w * 0.2), QPointF(cx, tip),
        QPointF(cx + w * 0.2, tip - w * 0.2) }));
    p.drawLine(QPointF(cx - w * 0.24, tip + h * 0.09), QPointF(cx + w * 0.24, tip + h * 0.09));
    p.restore();
}

void info(QPainter &p, const QRectF &box, const QColor &colour, qreal stroke)
{
    // Insetting by half the stroke keeps the line's outer edge inside the box.
    const QRectF ring = square(box, 1.0).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    p.save();
    p.setPen(linePen(colour, stroke));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    const qreal cx = ring.center().x();
    const qreal r = ring.height() / 2;
    p.setPen(linePen(colour, stroke * 1.25));
    p.drawLine(QPointF(cx, ring.center().y() - r * 0.12), QPointF(cx, ring.center().y() + r * 0.5));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(cx, ring.center().y() - r * 0.42), stroke * 0.85, stroke * 0.85);
    p.restore();
}

void magnifier(QPainter &p, const QRectF &box, const QColor &colour, qreal stroke)
{
    const QRectF b = square(box, 1.0);
    const qreal r = b.width() * 0.34;
    // The lens touches the box at the top left, stroke included, and leaves the lower right for
    // the handle.
    const QPointF c(b.left() + r + stroke / 2, b.top() + r + stroke / 2);
    p.save();
    p.setPen(linePen(colour, stroke));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
    // 0.7071 is the cosine of 45 degrees, so the handle starts on the lens's rim and not at its
    // centre. It stops half a stroke short of the corner, which leaves room for the round cap.
    const qreal reach = r * 0.7071;
    p.drawLine(c + QPointF(reach, reach), b.bottomRight() - QPointF(stroke / 2, stroke / 2));
    p.restore();
}

void cross(QPainter &p, const QRectF &box, const QColor &colour, qreal stroke)
{
    p.save();
    p.setPen(linePen(colour, stroke));
    // The ends lie on the box's corners, so the round caps reach half a stroke beyond it and the
    // caller needs a margin.
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
    p.restore();
}

void dash(QPainter &p, const QRectF &box, const QColor &colour, qreal stroke)
{
    p.save();
    p.setPen(linePen(colour, stroke));
    // Only the vertical centre counts, so a box of zero height works, as minimize() passes it.
    p.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
    p.restore();
}

void silhouette(QPainter &p, const QRectF &box, const QColor &colour)
{
    const qreal w = box.width();
    const qreal h = box.height();
    const qreal cx = box.center().x();
    QPainterPath shape;
    // The head spans 0.11 to 0.53 of the height and the shoulders start at 0.58, which leaves a
    // narrow gap between them.
    shape.addEllipse(QPointF(cx, box.top() + h * 0.32), w * 0.2, h * 0.21);
    QPainterPath shoulders;
    shoulders.moveTo(box.left() + w * 0.08, box.bottom());
    shoulders.cubicTo(box.left() + w * 0.08, box.top() + h * 0.62, cx - w * 0.22,
        box.top() + h * 0.58, cx, box.top() + h * 0.58);
    shoulders.cubicTo(cx + w * 0.22, box.top() + h * 0.58, box.right() - w * 0.08,
        box.top() + h * 0.62, box.right() - w * 0.08, box.bottom());
    shoulders.closeSubpath();
    p.fillPath(shape.united(shoulders), colour);
}

void qrFinders(QPainter &p, const QRectF &box, const QColor &colour)
{
    // Seven modules of a symbol 25 modules wide: a 132 pixel box gives finders of 36.96. The lower
    // right corner stays empty.
    const qreal f = box.width() * 7 / 25;
    finder(p, QRectF(box.left(), box.top(), f, f), colour);
    finder(p, QRectF(box.right() - f, box.top(), f, f), colour);
    finder(p, QRectF(box.left(), box.bottom() - f, f, f), colour);
}

} // namespace Glyphs
