#ifndef VESKAR_SHOWNTEXT_H
#define VESKAR_SHOWNTEXT_H

#include <QString>

// Texts from the service, the card or a file, as they may be shown or printed: without control
// characters (an ESC starts a terminal sequence) and without the bidirectional embeddings,
// overrides and isolates (U+202E shows what follows backwards). Shown texts keep their line
// breaks; console values lose them too, as a console line is one line.
namespace shownText {

QString forDisplay(const QString &text);
QString forConsole(const QString &text);

} // namespace shownText

#endif // VESKAR_SHOWNTEXT_H
