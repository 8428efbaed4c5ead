#include "mainwindow/AfterFirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

void AfterFirstPaint::run(QWidget &window, std::function<void()> step)
{
    new AfterFirstPaint(window, std::move(step)); // a child of the window
}

AfterFirstPaint::AfterFirstPaint(QWidget &window, std::function<void()> step)
    : QObject(&window)
    , step(std::move(step))
{
    window.installEventFilter(this);
}

bool AfterFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        // The filter sees the paint before it is done; a zero timer runs after it and after the
        // picture went to the display.
        watched->removeEventFilter(this);
        QTimer::singleShot(0, watched, std::move(step));
        deleteLater();
    }
    return false;
}
