#ifndef VESKAR_OPERATORINPUT_H
#define VESKAR_OPERATORINPUT_H

#include <QApplication>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Types as a keyboard does; characters without a key of their own arrive as text only, the way
// an input method delivers them.
inline void typeText(QWidget *field, const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(field, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Acts once on the first modal widget of type T that becomes active, as the operator would. Set
// it up before the action that opens the widget; `act` must close it, or its exec() never ends.
// The poll dies with `scope`, so it cannot leak into the next test.
template <typename T> void onModal(QObject *scope, std::function<void(T *)> act)
{
    auto *poll = new QTimer(scope);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto *widget = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!widget || !widget->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(widget);
    });
    poll->start(20);
}

#endif // VESKAR_OPERATORINPUT_H
