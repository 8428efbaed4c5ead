#ifndef VESKAR_MODALANSWERER_H
#define VESKAR_MODALANSWERER_H

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>

// Plays the operator at the message boxes: polls for an active modal QMessageBox, remembers its
// text as shown and presses Enter (its OK button). Lives as long as the test that creates it.
class ModalAnswerer
{
public:
    ModalAnswerer()
    {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->isHidden())
                return;
            shown.append(shownText(*box));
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
    // What the operator reads: markup in a box that takes it is rendered, not shown.
    static QString shownText(const QMessageBox &box)
    {
        const bool rich = box.textFormat() == Qt::RichText
            || (box.textFormat() == Qt::AutoText && Qt::mightBeRichText(box.text()));
        return rich ? QTextDocumentFragment::fromHtml(box.text()).toPlainText() : box.text();
    }

    QTimer poll;
    QStringList shown;
};

#endif // VESKAR_MODALANSWERER_H
