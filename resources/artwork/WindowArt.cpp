/*
 * Draws the window's pictures, each function handing paint() a size and a lambda that works in
 * that picture's own pixels. The window's outline is spread over three of them: back() has the
 * full body, top() the header strip and left() the sidebar, with the same corner radius so that
 * their edges line up. The frames mark out wells and plates for widgets at fixed positions, so a
 * change to the window's layout has to be repeated in the constants here.
 */
#include "resources/artwork/WindowArt.h"

#include "resources/artwork/ArtKit.h"
#include "resources/artwork/Glyphs.h"
#include "resources/artwork/LogoMark.h"
#include "resources/artwork/Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

using namespace ArtKit;

namespace WindowArt {

namespace {

// The 52 rows of top() and the 488 of left() add up to the 540 of back(), and their rounded
// corners coincide only while all three use this radius.
const qreal kWindowRadius = 10;

// Where the widgets sit inside the pictures, taken from the window's layout (widget position
// minus the picture's position).
const QRectF kQrLabelInFrame(24, 10, 172, 172);
// The two photo rects have the same size and top edge. This one ends at x 182 and the next starts
// at 218, which leaves 36 pixels between them.
const QRectF kCardPhotoInFrame(48, 30, 134, 178);
const QRectF kLivePhotoInFrame(218, 30, 134, 178);
const qreal kHeadingMarkX[] = { 72, 242 }; // just left of the two headings at x 80 and 250
// Each row is drawn 24 high, so the first ends at 242.5, 6 pixels above the second.
const qreal kValueRowsY[] = { 218.5, 248.5 }; // name and identity number rows at y 220 and 250
const qreal kSidebarSeparatorsY[] = { 164.5, 312.5 };

// Sinks a well with a faint figure in it; camera adds the gold viewfinder corners that tell the
// live photo's slot from the card's.
void photoWell(QPainter &p, const QRectF &r, bool camera)
{
    well(p, r, 2, 0.32);
    // In a 134 x 178 well the figure gets 86 x 140 and ends on the well's bottom edge, so the
    // shoulders rest on it.
    const QRectF figure(r.left() + 24, r.top() + 38, r.width() - 48, r.height() - 38);
    Glyphs::silhouette(p, figure, QColor(255, 255, 255, 16));
    if (camera)
        cornerTicks(
            p, r.adjusted(12, 12, -12, -12), 14, Palette::withAlpha(Palette::gold(), 0.55), 2);
}

void qrPlate(QPainter &p)
{
    // The white reaches 5 pixels past the label on each side, 182 x 182 around a label of 172 x
    // 172.
    const QRectF plate = kQrLabelInFrame.adjusted(-5, -5, 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(plate, 5, 5);
    // Until the code arrives the plate shows a faint QR outline rather than a blank square.
    const QRectF content = kQrLabelInFrame.adjusted(4, 4, -4, -4);
    // content is 164 x 164, the size of the qrWaiting() picture; another 16 off each side leaves
    // 132 for the finders.
    Glyphs::qrFinders(p, content.adjusted(16, 16, -16, -16), QColor(228, 230, 235));
    cornerTicks(p, plate.adjusted(1.5, 1.5, -1.5, -1.5), 18, Palette::gold(), 3);
}

} // namespace

QImage back()
{
    return paint(
        { 800, 540 },
        [](QPainter &p) {
            const QRectF r(0, 0, 800, 540);
            const QPainterPath shape = roundedPath(r, kWindowRadius);
            panel(p, shape, r, Palette::bodyTop(), Palette::bodyBottom());
            // The glows reach past the rounded corners, so they are clipped to the shape to keep
            // out of them.
            p.setClipPath(shape);
            glow(p, { 660, 40 }, 480, Palette::withAlpha(Palette::gold(), 0.07));
            glow(p, { 260, 600 }, 420, QColor(80, 100, 140, 22));
            // The clip has to go before the outline is drawn, or it could trim the line's
            // antialiased edge.
            p.setClipping(false);
            // Half a pixel in, the line runs through the middle of the edge pixels. The radius
            // shrinks by the same half so that the line stays parallel to the shape.
            hairline(p, roundedPath(r.adjusted(0.5, 0.5, -0.5, -0.5), kWindowRadius - 0.5),
                Palette::hairline());
        },
        0xb4c1);
}

QImage top()
{
    return paint(
        { 800, 52 },
        [](QPainter &p) {
            const QRectF r(0, 0, 800, 52);
            const QPainterPath shape = roundedPath(r, kWindowRadius, TopLeft | TopRight);
            panel(p, shape, r, Palette::inkHeader(), Palette::bodyTop());
            p.setClipPath(shape);
            glow(p, { 34, 26 }, 90, Palette::withAlpha(Palette::gold(), 0.10));
            p.setClipping(false);
            // The outline continues the body's hairline; its bottom edge falls outside the picture.
            hairline(p, roundedPath(QRectF(0.5, 0.5, 799, 80), kWindowRadius - 0.5),
                Palette::hairline());
            fadingRule(p, { 10, 0.5 }, { 790, 0.5 }, QColor(255, 255, 255, 30));
            fadingRule(p, { 515.5, 13 }, { 515.5, 39 }, QColor(255, 255, 255, 40));
            // At y 51.5 the gold rule lies on the picture's last row, where the header meets the
            // body.
            fadingRule(
                p, { 0, 51.5 }, { 800, 51.5 }, Palette::withAlpha(Palette::gold(), 0.9), 0.1);
        },
        0x70b);
}

QImage logo()
{
    // One pixel is left free on each side of the 34 x 39 mark.
    return paint({ 36, 41 }, [](QPainter &p) { LogoMark::draw(p, QRectF(1, 1, 34, 39)); });
}

QImage desktopIcon()
{
    // The logo's proportions (34 x 39), centred.
    return paint({ 256, 256 }, [](QPainter &p) { LogoMark::draw(p, QRectF(23, 6, 210, 244)); });
}

QImage left()
{
    return paint(
        { 138, 488 },
        [](QPainter &p) {
            const QRectF r(0, 0, 138, 488);
            const QPainterPath shape = roundedPath(r, kWindowRadius, BottomLeft);
            QLinearGradient fill(r.topLeft(), r.topRight());
            fill.setColorAt(0, QColor(20, 21, 25));
            fill.setColorAt(1, QColor(25, 27, 32));
            p.fillPath(shape, fill);
            // The rect starts above the picture and ends to the right of it, so only the left and
            // bottom edges of the outline show.
            hairline(p, roundedPath(QRectF(0.5, -20, 160, 507.5), kWindowRadius - 0.5, BottomLeft),
                Palette::hairline());
            // Both rules lie on the last pixel column. The gold one is drawn second, on top of the
            // white, and ends at y 300.
            fadingRule(p, { 137.5, 0 }, { 137.5, 488 }, QColor(255, 255, 255, 26), 0.5);
            fadingRule(
                p, { 137.5, 0 }, { 137.5, 300 }, Palette::withAlpha(Palette::gold(), 0.6), 0.12);
            for (qreal y : kSidebarSeparatorsY)
                fadingRule(p, { 26, y }, { 112, y }, QColor(255, 255, 255, 34));
        },
        0x1ef7);
}

// The glyph comes in as a callable, so the same tile can carry different icons. The lambda holds
// it by reference and must not be kept after this function returns.
QImage sidebarIcon(const Glyph &glyph)
{
    return paint({ 90, 90 }, [&glyph](QPainter &p) {
        const QRectF tile(9, 7, 72, 72);
        softShadow(p, tile, 18, 5, 0.45);
        const QPainterPath shape = roundedPath(tile, 18);
        panel(p, shape, tile, QColor(52, 55, 63), QColor(32, 34, 40));
        QLinearGradient edge(tile.topLeft(), tile.bottomLeft());
        edge.setColorAt(0, QColor(255, 255, 255, 50));
        edge.setColorAt(0.6, QColor(255, 255, 255, 12));
        edge.setColorAt(1, Palette::withAlpha(Palette::gold(), 0.55));
        p.setPen(QPen(QBrush(edge), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 17.5, 17.5);
        // The 38 pixel box shares its centre, (45, 43), with the tile.
        glyph(p, QRectF(26, 24, 38, 38));
    });
}

QImage minimize()
{
    return paint({ 18, 16 }, [](QPainter &p) {
        Glyphs::dash(p, QRectF(4, 10.5, 10, 0), QColor(255, 255, 255, 220), 1.6);
    });
}

QImage closeWindow()
{
    return paint({ 18, 18 }, [](QPainter &p) {
        Glyphs::cross(p, QRectF(4.5, 4.5, 9, 9), QColor(255, 255, 255, 220), 1.6);
    });
}

QImage qrFrame()
{
    return paint({ 219, 227 }, [](QPainter &p) {
        card(p, QRectF(0, 0, 219, 227), 10);
        qrPlate(p);
    });
}

QImage qrWaiting()
{
    return paint({ 164, 164 }, [](QPainter &p) {
        const QColor ink(128, 132, 140);
        const QRectF r(0, 0, 164, 164);
        p.fillRect(r, QColor(240, 241, 243));
        p.setPen(QPen(ink, 1.5, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(8, 8, -8, -8), 6, 6);
        // 11 and 8 points on the 96 dpi screen.
        text(p, r.adjusted(0, -10, 0, -10), QStringLiteral("二维码获取中…"), cjkFont(15, false),
            ink, Qt::AlignCenter);
        // Shifting the rect's top and bottom together moves the centred line: the first sits
        // around y 72, this one around 112.
        text(p, r.adjusted(0, 30, 0, 30), QStringLiteral("请稍候"), cjkFont(11, false), ink,
            Qt::AlignCenter);
    });
}

QImage identityFrame()
{
    return paint({ 388, 289 }, [](QPainter &p) {
        card(p, QRectF(0, 0, 388, 289), 10);
        for (qreal x : kHeadingMarkX) {
            p.setPen(Qt::NoPen);
            // The gradient is built for each mark's own rect, so both marks show the same run of
            // gold.
            p.setBrush(goldBrush(QRectF(x, 12, 3, 12)));
            p.drawRoundedRect(QRectF(x, 12, 3, 12), 1.5, 1.5);
        }
        photoWell(p, kCardPhotoInFrame, false);
        photoWell(p, kLivePhotoInFrame, true);
        // The rule lies between the photos, which end at y 208, and the first value row, which
        // starts at 218.5.
        fadingRule(p, { 16, 213.5 }, { 372, 213.5 }, QColor(255, 255, 255, 40));
        for (qreal y : kValueRowsY)
            well(p, QRectF(122, y, 220, 24), 4, 0.22);
    });
}

QImage messageFrame()
{
    return paint({ 611, 111 }, [](QPainter &p) {
        const QRectF r(0, 0, 611, 111);
        well(p, r, 8, 0.28);
        cornerTicks(
            p, r.adjusted(3.5, 3.5, -3.5, -3.5), 10, Palette::withAlpha(Palette::gold(), 0.7), 1.5);
    });
}

} // namespace WindowArt
