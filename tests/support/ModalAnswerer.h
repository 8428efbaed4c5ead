#ifndef VESKAR_MODALANSWERER_H
#define VESKAR_MODALANSWERER_H

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>

// Plays the operator at the message boxes: polls for an active modal QMessageBox, remembers its
// text and presses Enter (its OK button). Lives as long as the test that creates it.
class ModalAnswerer
{
public:
    ModalAnswerer()
    {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->isHidden())
                return;
            shown.append(box->text());
            QTest::keyClick(box, Qt::Key_Enter);
        });
        poll.start(20);
    }

    // The texts shown since the last call.
    QStringList take()
    {
        QStringList texts;
        texts.swap(shown);
        return texts;
    }

private:
    QTimer poll;
    QStringList shown;
};

#endif // VESKAR_MODALANSWERER_H
