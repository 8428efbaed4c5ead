/*
 * Composes a picture of a window: the constructor fills an image with the desktop colour and opens
 * a painter on it, shifted by the margin so that callers draw in window coordinates. The drawing
 * calls paint straight onto that image, so a later call covers an earlier one. result() ends the
 * painting and has to come last.
 */
#include "resources/artwork/PreviewScene.h"

#include "resources/artwork/ArtKit.h"
#include "resources/artwork/Palette.h"

#include <QRandomGenerator>

namespace {

const int kMargin = 24;
const QColor kDesktop(92, 104, 122);

qreal pixelsOf(qreal points)
{
    // There are 96 pixels and 72 points to the inch here, so 9 points become 12 pixels.
    return points * 96 / 72;
}

QString imagePath(const QString &name)
{
    // picture() looks names up under this prefix, while photo() uses the name as the key
    // unchanged.
    return QStringLiteral("images/") + name;
}

} // namespace

// The scene keeps a reference to pictures and does not copy the map, so the map has to outlive the
// drawing calls.
PreviewScene::PreviewScene(QSize windowSize, const QHash<QString, QImage> &pictures)
    : m_image(ArtKit::canvas(windowSize + QSize(2 * kMargin, 2 * kMargin)))
    , m_pictures(pictures)
{
    m_image.fill(kDesktop);
    m_painter = std::make_unique<QPainter>(&m_image);
    ArtKit::prepare(*m_painter);
    m_painter->translate(kMargin, kMargin);
}

// Members are destroyed in reverse order of declaration, so the painter goes before the image it
// paints on.
PreviewScene::~PreviewScene() = default;

void PreviewScene::picture(const QRect &r, const QString &name, Fill fill)
{
    // A name missing from the map gives a null image, and nothing is drawn for it.
    const QImage image = m_pictures.value(imagePath(name));
    m_painter->save();
    // Background pictures are drawn unscaled, so the clip cuts off what exceeds r.
    m_painter->setClipRect(r);
    if (fill == Fill::Border)
        m_painter->drawImage(QRectF(r), image);
    else
        m_painter->drawImage(r.topLeft(), image);
    m_painter->restore();
}

void PreviewScene::photo(const QRect &r, const QString &name)
{
    // Fitted inside r and centred vertically but not horizontally: a 102 x 126 picture in a 134 x
    // 178 rect becomes 134 x 165 and sits 6 pixels down.
    const QImage image = m_pictures.value(name).scaled(r.size(), Qt::KeepAspectRatio);
    m_painter->drawImage(r.left(), r.top() + (r.height() - image.height()) / 2, image);
}

void PreviewScene::label(
    const QRect &r, const QString &text, qreal points, bool bold, const QColor &colour, int align)
{
    ArtKit::text(*m_painter, r, text, ArtKit::cjkFont(pixelsOf(points), bold), colour, align);
}

void PreviewScene::lineEdit(const QRect &r, const QString &text)
{
    m_painter->save();
    m_painter->setPen(QColor(122, 122, 122));
    m_painter->setBrush(Qt::white);
    m_painter->drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
    m_painter->restore();
    label(r.adjusted(6, 0, 0, 0), text, 11, false, Qt::black);
}

void PreviewScene::button(const QRect &r, const QString &text, const QColor &border, int radius)
{
    m_painter->save();
    m_painter->setPen(border);
    m_painter->setBrush(Palette::buttonFace());
    m_painter->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    m_painter->restore();
    label(r, text, 9, true, Qt::white, Qt::AlignCenter);
}

void PreviewScene::outline(const QRect &r, const QColor &colour, int width)
{
    m_painter->save();
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(colour);
    QPainterPath ring;
    ring.addRect(r);
    // Odd-even filling leaves the inner rect open, so the frame lies wholly inside r and its
    // middle stays untouched.
    ring.addRect(r.adjusted(width, width, -width, -width));
    m_painter->drawPath(ring);
    m_painter->restore();
}

void PreviewScene::fill(const QRect &r, const QColor &colour)
{
    m_painter->fillRect(r, colour);
}

void PreviewScene::qrCode(const QRect &r, quint32 seed)
{
    // Not a real symbol: random modules and the three finders, enough to judge contrast.
    const int modules = 29;
    const qreal cell = qMin(r.width(), r.height()) / qreal(modules);
    const QPointF origin(
        r.left() + (r.width() - cell * modules) / 2, r.top() + (r.height() - cell * modules) / 2);
    m_painter->fillRect(r, Qt::white);
    // The same seed gives the same pattern. Cells in the finder zones take no number from the
    // generator, so changing the zones changes the pattern elsewhere too.
    QRandomGenerator random(seed);
    auto inFinder = [](int x, int y) {
        // Each zone is 8 modules, one more than the finder, which keeps a white separator beside
        // it.
        return (x < 8 && y < 8) || (x >= modules - 8 && y < 8) || (x < 8 && y >= modules - 8);
    };
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (!inFinder(x, y) && random.bounded(2))
                m_painter->fillRect(
                    QRectF(origin.x() + x * cell, origin.y() + y * cell, cell, cell), Qt::black);
    for (QPoint f : { QPoint(0, 0), QPoint(modules - 7, 0), QPoint(0, modules - 7) }) {
        const QRectF outer(
            origin.x() + f.x() * cell, origin.y() + f.y() * cell, 7 * cell, 7 * cell);
        m_painter->fillRect(outer, Qt::black);
        m_painter->fillRect(outer.adjusted(cell, cell, -cell, -cell), Qt::white);
        m_painter->fillRect(outer.adjusted(2 * cell, 2 * cell, -2 * cell, -2 * cell), Qt::black);
    }
}

QImage PreviewScene::result()
{
    // Destroying the painter finishes its work on the image. It is not opened again, so no drawing
    // call may follow.
    m_painter.reset();
    return m_image;
}
