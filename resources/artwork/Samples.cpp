/*
 * Renders two fixed looks through Portrait, each onto its own opaque white image.
 */
#include "resources/artwork/Samples.h"

#include "resources/artwork/Portrait.h"

#include <QPainter>

namespace Samples {

namespace {

QImage render(QSize size, const Portrait::Look &look)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Portrait(look).draw(p, QRectF(QPointF(0, 0), size));
    return image;
}

} // namespace

QImage face()
{
    // The values follow the order of Look's members, so the two flags are longHair and
    // shirtCollar. Focus y 330 lies 10 below the sheet's middle, which moves the figure up a
    // little.
    return render({ 480, 640 },
        { QColor(240, 198, 168), QColor(92, 58, 36), QColor(46, 128, 132), QColor(206, 218, 232),
            QColor(150, 166, 190), true, false, QPointF(240, 330), 1.0 });
}

QImage cardPhoto()
{
    // Card photos are framed closer, head and collar on a near-white ground.
    return render({ 102, 126 },
        { QColor(232, 190, 160), QColor(34, 30, 30), QColor(38, 56, 92), QColor(250, 251, 253),
            QColor(236, 240, 246), false, true, QPointF(240, 330), 1.08 });
}

} // namespace Samples
