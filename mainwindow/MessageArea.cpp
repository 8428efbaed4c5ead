#include "mainwindow/MessageArea.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

MessageArea::MessageArea(QTextEdit &edit)
    : edit(edit)
{
    // Read-only rather than disabled: a disabled area cannot be scrolled, and its newer lines
    // would stay out of sight.
    edit.setReadOnly(true);
    edit.setFocusPolicy(Qt::NoFocus);
    edit.setUndoRedoEnabled(false);
}

void MessageArea::append(const QString &message)
{
    QString text = message.left(maxParagraphLength);
    if (message.size() > maxParagraphLength)
        text += QStringLiteral("…");
    if (repeating && text == last)
        return;
    last = text;
    repeating = true;
    // Plain text, a paragraph of its own: QTextEdit::append would take markup as rich text, and
    // a service's message could then load a picture from a path it names.
    QTextCursor cursor(edit.document());
    cursor.movePosition(QTextCursor::End);
    if (!edit.document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
    dropOldest();
    edit.setTextCursor(cursor);
    edit.ensureCursorVisible(); // lays the end out, so the bar knows its end
    edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
}

void MessageArea::breakRepetition()
{
    repeating = false;
}

void MessageArea::dropOldest()
{
    QTextDocument &document = *edit.document();
    while (document.blockCount() > maxParagraphs) {
        QTextCursor oldest(document.firstBlock());
        oldest.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        oldest.removeSelectedText();
    }
}
