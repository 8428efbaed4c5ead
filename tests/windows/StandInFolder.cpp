#include "tests/windows/StandInFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

bool placeStandInWmic(const QString &folder)
{
    const QDir tests(QCoreApplication::applicationDirPath());
    // QFile::copy() never overwrites, so a second call for the same folder returns false.
    if (!QFile::copy(tests.filePath("stand-in-wmic.exe"), folder + "/wmic.exe"))
        return false;
    for (const QString &library : tests.entryList({ "Qt5Core.dll", "lib*.dll" }, QDir::Files)) {
        if (!QFile::copy(tests.filePath(library), folder + '/' + library))
            return false;
    }
    return true;
}
