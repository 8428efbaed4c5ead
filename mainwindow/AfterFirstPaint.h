#ifndef VESKAR_AFTERFIRSTPAINT_H
#define VESKAR_AFTERFIRSTPAINT_H

#include <QObject>

#include <functional>

class QWidget;

// Runs a step once `window` has painted itself for the first time, from the event loop right
// after that paint: work the operator need not wait for stays off the way to the first picture.
class AfterFirstPaint : public QObject
{
    Q_OBJECT

public:
    // The step runs at most once, and never after `window` is gone.
    static void run(QWidget &window, std::function<void()> step);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AfterFirstPaint(QWidget &window, std::function<void()> step);

    std::function<void()> step;
};

#endif // VESKAR_AFTERFIRSTPAINT_H
