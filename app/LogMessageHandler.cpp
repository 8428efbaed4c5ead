/*
 * Formats each Qt message as one line and appends it to log.txt in the working directory, holding
 * a mutex throughout because Qt may call the handler from several threads.
 */
#include "app/LogMessageHandler.h"

#include <QDateTime>
#include <QFile>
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
        // QtInfoMsg ends up here: its line has no level and starts with a space.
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
    // One call fills all four markers in a single pass, so a "%1" inside the message survives;
    // chained calls would replace it.
    return QStringLiteral("%1 %2 %3 %4").arg(levelText(type), location, message, time);
}

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static QMutex mutex; // created once, thread-safely, on the first message
    QMutexLocker lock(&mutex);
    // Timed under the lock, so waiting threads do not write their times out of order.
    const QString line = formatLogLine(type, context, message, QDateTime::currentDateTime());

    // Opened and closed per message so every line is on disk and the file may be removed meanwhile.
    QFile file(QStringLiteral("log.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QTextStream stream(&file);
    stream << line << "\r\n";
    stream.flush();
    file.close();
}
