#ifndef VESKAR_STANDINFOLDER_H
#define VESKAR_STANDINFOLDER_H

#include <QString>

// Puts the stand-in wmic into `folder` as wmic.exe, with the DLLs it needs beside it, so a
// program whose working folder it is runs it in place of the system's wmic. False on failure.
bool placeStandInWmic(const QString &folder);

#endif // VESKAR_STANDINFOLDER_H
