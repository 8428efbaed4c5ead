#ifndef VESKAR_MESSAGEAREA_H
#define VESKAR_MESSAGEAREA_H

#include <QString>

class QTextEdit;

// The main window's message area: one plain-text paragraph per message, the newest always in
// view. A message that repeats the previous one is not added again until something else came
// in between, and only the newest paragraphs are kept, each cut to a readable length, so a
// service that keeps refusing neither floods the area nor grows memory.
class MessageArea
{
public:
    static constexpr int maxParagraphs = 300;
    static constexpr int maxParagraphLength = 1000; // characters

    explicit MessageArea(QTextEdit &edit);

    void append(const QString &message);
    // Something else happened (an accepted exchange): the next message is shown even if it
    // repeats the last one.
    void breakRepetition();

private:
    void dropOldest();

    QTextEdit &edit;
    QString last;
    bool repeating = false;
};

#endif // VESKAR_MESSAGEAREA_H
