#ifndef VESKAR_PALETTE_H
#define VESKAR_PALETTE_H

#include <QColor>

// The theme's colours in one place, so every picture reads as the same product. The gold and the
// button grey are the values the forms' style sheets use; the rest are the dark surfaces around
// them.
namespace Palette {

QColor gold(); // rgb(254, 198, 0), the accent of the photo frames and command buttons
QColor goldPale(); // highlight side of gold gradients
QColor goldDeep(); // shadow side of gold gradients
QColor buttonFace(); // rgb(43, 44, 48), the command buttons' background
QColor buttonEdge(); // the "grey" border of the neutral buttons

QColor inkDeep(); // darkest surface: sidebar, photo wells
QColor inkBase(); // window body
QColor bodyTop(); // window and dialog bodies run from bodyTop down to bodyBottom
QColor bodyBottom();
QColor inkRaised(); // panels that sit on the body
QColor inkHeader(); // header bars

QColor hairline(); // faint light edge of panels, alpha only
QColor divider(); // separators inside panels, alpha only
QColor textMuted(); // small print drawn into pictures
QColor danger(); // the red close buttons

// c with its alpha replaced by a (0..1), for the many translucent strokes.
QColor withAlpha(QColor c, qreal a);

} // namespace Palette

#endif // VESKAR_PALETTE_H
