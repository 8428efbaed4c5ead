/*
 * Paints the dialog backgrounds, the QR plate, the close button and the captioned buttons, each at
 * a fixed pixel size. The four dialog backgrounds describe themselves as a Shell and go through
 * paintShell(), which draws the common body first and then their own details on top. The plate and
 * the buttons call ArtKit's paint() directly and pass no seed, so they get no grain. Coordinates
 * are written out by hand and must match the widgets laid over the pictures.
 */
#include "resources/artwork/DialogArt.h"

#include "resources/artwork/ArtKit.h"
#include "resources/artwork/Glyphs.h"
#include "resources/artwork/LogoMark.h"
#include "resources/artwork/Palette.h"

#include <QLinearGradient>
#include <QPainter>

#include <functional>

using namespace ArtKit;

namespace DialogArt {

namespace {

// The common body of every dialog: a rounded panel, a header band closed by a gold rule.
struct Shell
{
    QSize canvas;
    QRectF body; // may be narrower than the canvas when the dialog is narrower
    // Measured from the top of the body; the gold rule takes the last pixel row inside it.
    qreal headerHeight;
    qreal radius;
};

// The order is what layers the picture: body, header band and glow, then the edge and rules, which
// the band would otherwise cover.
void drawShell(QPainter &p, const Shell &s)
{
    const QPainterPath shape = roundedPath(s.body, s.radius);
    panel(p, shape, s.body, Palette::bodyTop(), Palette::bodyBottom());
    p.save();
    // The band is a plain rectangle and the glow a wide circle; without the clip both would spill
    // over the rounded corners.
    p.setClipPath(shape);
    const QRectF header(s.body.left(), s.body.top(), s.body.width(), s.headerHeight);
    QLinearGradient band(header.topLeft(), header.bottomLeft());
    band.setColorAt(0, Palette::inkHeader());
    band.setColorAt(1, Palette::bodyTop());
    p.fillRect(header, band);
    // Centred on the top edge at four fifths of the width. A body 591 wide puts it at x 472.8 with
    // a radius of 354.6.
    glow(p, { s.body.right() - s.body.width() * 0.2, s.body.top() }, s.body.width() * 0.6,
        Palette::withAlpha(Palette::gold(), 0.06));
    p.restore();
    hairline(
        p, roundedPath(s.body.adjusted(0.5, 0.5, -0.5, -0.5), s.radius - 0.5), Palette::hairline());
    // A faint highlight along the top, kept between the rounded corners. Its y is fixed, which
    // fits a body that starts at 0, as all the shells here do.
    fadingRule(p, { s.body.left() + s.radius, 0.5 }, { s.body.right() - s.radius, 0.5 },
        QColor(255, 255, 255, 34));
    // The middle of the header's last row: height 64 from the top at 0 gives 63.5, so the
    // one-pixel line stays sharp.
    const qreal ruleY = s.body.top() + s.headerHeight - 0.5;
    fadingRule(p, { s.body.left(), ruleY }, { s.body.right(), ruleY },
        Palette::withAlpha(Palette::gold(), 0.85), 0.15);
}

// The extra drawing gets the painter after the shell has restored it, so neither the clip nor a
// pen carries over. Its coordinates are those of the canvas, not of the body.
QImage paintShell(const Shell &s, const std::function<void(QPainter &)> &extra, quint32 seed)
{
    return paint(
        s.canvas,
        [&](QPainter &p) {
            drawShell(p, s);
            extra(p);
        },
        seed);
}

struct ButtonLook
{
    QColor top;
    QColor bottom;
    QColor border;
    QColor caption;
};

ButtonLook lookOf(ButtonKind kind)
{
    // There is no default label, so a compiler can warn when a kind is added; until it has a case
    // here, a new kind gets the neutral look.
    switch (kind) {
    case ButtonKind::Primary:
        return { Palette::goldPale(), Palette::gold(), Palette::goldDeep(), QColor(30, 26, 12) };
    case ButtonKind::Search:
        return { QColor(52, 53, 58), Palette::buttonFace(), Palette::gold(), Qt::white };
    case ButtonKind::Neutral:
        break;
    }
    return { QColor(52, 53, 58), Palette::buttonFace(), Palette::buttonEdge(), Qt::white };
}

} // namespace

QImage loginBack()
{
    const Shell shell { { 591, 315 }, QRectF(0, 0, 591, 315), 64, 12 };
    return paintShell(
        shell,
        [](QPainter &p) {
            // The mark stands left of the title label at 100, 30.
            glow(p, { 76, 40 }, 56, Palette::withAlpha(Palette::gold(), 0.12));
            LogoMark::draw(p, QRectF(62, 22, 30, 34));
            // A large faint mark fills the free corner above the captcha.
            p.save();
            // The opacity applies to everything drawn until the restore, so the captcha mount must
            // come after it.
            p.setOpacity(0.06);
            LogoMark::draw(p, QRectF(448, 74, 56, 64));
            p.restore();
            // The captcha label paints white at 366, 150, 221 x 61; give it a gold mount.
            const QRectF mount(362.5, 146.5, 228, 68);
            // The mount leaves 3.5 pixels free on every side of the label: it ends at 590.5, 214.5
            // and the label at 587, 211.
            p.setPen(QPen(Palette::withAlpha(Palette::gold(), 0.45), 1));
            p.setBrush(QColor(0, 0, 0, 60));
            p.drawRoundedRect(mount, 5, 5);
            fadingRule(p, { 20, 258.5 }, { 571, 258.5 }, QColor(255, 255, 255, 30));
            text(p, QRectF(360, 284, 216, 20), QStringLiteral("© 维斯卡科技有限公司  VESKAR"),
                cjkFont(11, false), Palette::textMuted(), Qt::AlignRight | Qt::AlignVCenter);
        },
        0x10c1);
}

QImage handleWindow()
{
    const Shell shell { { 491, 239 }, QRectF(0, 0, 491, 239), 41, 10 };
    return paintShell(
        shell, [](QPainter &p) { well(p, QRectF(30, 62, 431, 100), 8, 0.16); }, 0x4a7d);
}

QImage recordDialog()
{
    // The dialog is 733 wide while its picture widget is 735: keep the last two columns clear
    // so the rounded right edge is not cut.
    const Shell shell { { 735, 450 }, QRectF(0, 0, 733, 450), 46, 10 };
    return paintShell(
        shell,
        [](QPainter &p) {
            // Three stacked areas: this well ends at y 150, the title band spans 160 to 191, and
            // the lower well starts right at 191.
            well(p, QRectF(20, 52, 691, 98), 8, 0.14);
            const QRectF titles(20, 160, 691, 31);
            // Only the upper corners are rounded, so the band meets the well below it with a
            // straight edge.
            const QPainterPath band = roundedPath(titles, 6, TopLeft | TopRight);
            panel(p, band, titles, QColor(50, 53, 61), QColor(40, 43, 50));
            fadingRule(
                p, { 20, 190.5 }, { 711, 190.5 }, Palette::withAlpha(Palette::gold(), 0.8), 0.5);
            well(p, QRectF(20, 191, 691, 251), 2, 0.25);
        },
        0x7ec0);
}

QImage appBackground()
{
    const Shell shell { { 404, 404 }, QRectF(0, 0, 404, 404), 76, 12 };
    return paintShell(
        shell,
        [](QPainter &p) {
            fadingRule(p, { 40, 339.5 }, { 364, 339.5 }, QColor(255, 255, 255, 30));
        },
        0xa99);
}

QImage qrPlate()
{
    return paint({ 270, 250 }, [](QPainter &p) {
        const QRectF r(0, 0, 270, 250);
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, Qt::white);
        fill.setColorAt(1, QColor(244, 245, 247));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, 6, 6);
        p.setPen(QPen(Palette::withAlpha(Palette::gold(), 0.8), 1));
        p.setBrush(Qt::NoBrush);
        // The outline runs half a pixel inside the plate, so its radius is 5.5 against the plate's
        // 6.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
        // A pen 3 wide reaches 1.5 to each side of its line, so this inset keeps the marks whole
        // at the image's edge.
        cornerTicks(p, r.adjusted(1.5, 1.5, -1.5, -1.5), 22, Palette::gold(), 3);
    });
}

QImage closeRed()
{
    return paint({ 27, 27 }, [](QPainter &p) {
        const QRectF disc(3.5, 3.5, 20, 20);
        QLinearGradient fill(disc.topLeft(), disc.bottomLeft());
        fill.setColorAt(0, QColor(240, 92, 96));
        fill.setColorAt(1, Palette::danger().darker(125));
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        p.setBrush(fill);
        p.drawEllipse(disc);
        // The cross shares the disc's centre: 10 plus half of 7 and 3.5 plus half of 20 both give
        // 13.5.
        Glyphs::cross(p, QRectF(10, 10, 7, 7), Qt::white, 1.7);
    });
}

QImage button(ButtonKind kind, const QString &caption)
{
    const ButtonLook look = lookOf(kind);
    // Capturing by reference is enough, because paint() runs the drawing before it returns.
    return paint({ 86, 33 }, [&](QPainter &p) {
        const QRectF face(0.5, 0.5, 85, 32);
        QLinearGradient fill(face.topLeft(), face.bottomLeft());
        fill.setColorAt(0, look.top);
        fill.setColorAt(1, look.bottom);
        p.setPen(QPen(look.border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(face, 5, 5);
        fadingRule(p, { 6, 1.5 }, { 80, 1.5 }, QColor(255, 255, 255, 50));
        const QFont font = cjkFont(15, true);
        QRectF words = face;
        if (kind == ButtonKind::Search) {
            Glyphs::magnifier(p, QRectF(18, 10, 13, 13), Palette::gold(), 1.8);
            // Makes room for the magnifier, which spans x 18 to 31: centring between 30 and 85.5
            // moves the caption's middle from 43 to 57.75.
            words.setLeft(30);
        }
        text(p, words, caption, font, look.caption, Qt::AlignCenter);
    });
}

} // namespace DialogArt
