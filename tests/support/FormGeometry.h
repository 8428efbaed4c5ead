#ifndef VESKAR_FORMGEOMETRY_H
#define VESKAR_FORMGEOMETRY_H

#include <QRect>
#include <QString>

// Where a widget of a Designer form lies in its window, read from the .ui file itself, so a test
// that clicks a real window follows the form when its layout changes. `form` is a path below
// the source tree ("mainwindow/Veskar.ui"). A null rectangle when the widget is not found.
QRect formWidgetRect(const QString &form, const QString &objectName);

#endif // VESKAR_FORMGEOMETRY_H
