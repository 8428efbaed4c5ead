/*
 * Paints the waiting card in layers: grey fill, dashed edge, then two centred lines of text. Both
 * helpers take the card's full area and apply fixed offsets, so the layout follows the requested
 * size.
 */
#include "dialogs/QrPlaceholder.h"

#include <QFont>
#include <QPainter>
#include <QPen>

namespace {

const QColor cardColour(240, 241, 243);
const QColor inkColour(128, 132, 140);

void drawDashedEdge(QPainter &painter, const QRectF &area)
{
    QPen pen(inkColour, 1.5, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area.adjusted(8, 8, -8, -8), 6, 6);
}

void drawCaption(QPainter &painter, const QRectF &area)
{
    QFont font(QStringLiteral("黑体"));
    font.setPointSize(11);
    painter.setFont(font);
    painter.setPen(inkColour);
    // Moving top and bottom alike shifts the centre: on a card 200 high, the two lines centre at
    // 90 and 130.
    painter.drawText(
        area.adjusted(0, -10, 0, -10), Qt::AlignCenter, QStringLiteral("二维码获取中…"));
    font.setPointSize(8);
    painter.setFont(font);
    painter.drawText(area.adjusted(0, 30, 0, 30), Qt::AlignCenter, QStringLiteral("请稍候"));
}

} // namespace

QPixmap qrWaitingPicture(const QSize &size)
{
    QPixmap picture(size);
    // A new pixmap's content is undefined until it is filled.
    picture.fill(cardColour);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    drawDashedEdge(painter, area);
    drawCaption(painter, area);
    return picture;
}
