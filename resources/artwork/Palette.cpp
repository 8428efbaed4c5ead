/*
 * Returns fixed colours by value, so callers can alter their copy without touching the theme.
 */
#include "resources/artwork/Palette.h"

namespace Palette {

QColor gold()
{
    return QColor(254, 198, 0);
}
QColor goldPale()
{
    return QColor(255, 226, 122);
}
QColor goldDeep()
{
    return QColor(201, 143, 0);
}
QColor buttonFace()
{
    return QColor(43, 44, 48);
}
QColor buttonEdge()
{
    return QColor(128, 128, 128);
}

QColor inkDeep()
{
    return QColor(18, 19, 23);
}
QColor inkBase()
{
    return QColor(27, 29, 34);
}
QColor bodyTop()
{
    return QColor(31, 33, 39);
}
QColor bodyBottom()
{
    return QColor(19, 20, 24);
}
QColor inkRaised()
{
    return QColor(36, 39, 46);
}
QColor inkHeader()
{
    return QColor(40, 43, 50);
}

QColor hairline()
{
    // The fourth value is alpha out of 255: 24 is about 9 percent white, so the edge takes on the
    // tone of the surface below.
    return QColor(255, 255, 255, 24);
}
QColor divider()
{
    return QColor(255, 255, 255, 18);
}
QColor textMuted()
{
    return QColor(132, 138, 150);
}
QColor danger()
{
    return QColor(222, 64, 70);
}

QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(a);
    return c;
}

} // namespace Palette
