#ifndef VESKAR_WORKINGFILES_H
#define VESKAR_WORKINGFILES_H

#include <QString>

class QFile;

// The files the client writes in its working folder, where anyone who can write there may
// have planted a link to a file of theirs, or of the operator's, to be overwritten.
namespace workingFiles {

enum class Opened { Yes, RefusedLink, Failed };

// Opens `file` (its name set) for appending, creating it when missing; a symbolic link in its
// place is not followed.
Opened openForAppendNoLink(QFile &file);

// Moves `from` to `to` in one step, replacing whatever `to` names, a link itself rather than
// its target.
bool replace(const QString &from, const QString &to);

} // namespace workingFiles

#endif // VESKAR_WORKINGFILES_H
