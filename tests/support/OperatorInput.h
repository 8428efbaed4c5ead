#ifndef VESKAR_OPERATORINPUT_H
#define VESKAR_OPERATORINPUT_H

#include <QString>
#include <QTest>
#include <QWidget>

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

#endif // VESKAR_OPERATORINPUT_H
