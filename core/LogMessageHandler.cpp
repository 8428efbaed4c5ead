#include "core/LogMessageHandler.h"

#include "core/ConsoleLine.h"
#include "platform/WorkingFiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>

namespace {

QString levelText(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("Debug:");
    case QtWarningMsg:
        return QStringLiteral("Warning:");
    case QtCriticalMsg:
        return QStringLiteral("Critical:");
    case QtFatalMsg:
        return QStringLiteral("Fatal:");
    default:
        return QString();
    }
}

} // namespace

QString formatLogLine(QtMsgType type, const QMessageLogContext &context, const QString &message,
    const QDateTime &when)
{
    const QString location
        = QStringLiteral("File:(%1) Line:(%2)")
              .arg(QString::fromLocal8Bit(context.file), QString::number(context.line));
    const QString time
        = QStringLiteral("(%1)").arg(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ddd")));
    return QStringLiteral("%1 %2 %3 %4").arg(levelText(type), location, message, time);
}

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static QMutex mutex; // created once, thread-safely, on the first message
    static bool linkReported = false;
    QMutexLocker lock(&mutex);
    const QString line = formatLogLine(type, context, message, QDateTime::currentDateTime());

    // Opened and closed per message so every line is on disk and the file may be removed meanwhile.
    // A link planted in its place would have the lines appended to a file elsewhere.
    QFile file(QStringLiteral("log.txt"));
    const workingFiles::Opened opened = workingFiles::openForAppendNoLink(file);
    if (opened == workingFiles::Opened::RefusedLink && !linkReported) {
        consoleLine("log.txt is a link, not written: ", QFileInfo(file).absoluteFilePath());
        linkReported = true;
    }
    if (opened != workingFiles::Opened::Yes)
        return;
    QTextStream stream(&file);
    stream << line << "\r\n";
    stream.flush();
    file.close();
}
