#include "mainwindow/ProgramFingerprint.h"

#include "core/Md5Hex.h"

#include <QFile>

#include <fstream>

QByteArray programFingerprint(const QString &path)
{
    // Opened here rather than by the file source, which reports a missing file by exception.
    std::ifstream file(QFile::encodeName(path).toStdString(), std::ios::binary);
    if (!file)
        return {};
    return md5HexOfStream(file);
}
