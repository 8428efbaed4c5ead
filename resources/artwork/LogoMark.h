#ifndef VESKAR_LOGOMARK_H
#define VESKAR_LOGOMARK_H

#include <QRectF>

class QPainter;

// VESKAR's mark: a gold shield with a dark face and a faceted gold V, fitted into a box.
namespace LogoMark {

void draw(QPainter &p, const QRectF &box);

} // namespace LogoMark

#endif // VESKAR_LOGOMARK_H
