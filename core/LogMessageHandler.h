#ifndef VESKAR_LOGMESSAGEHANDLER_H
#define VESKAR_LOGMESSAGEHANDLER_H

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Appends every message of Qt's message system to log.txt in the working directory, one line per
// message ended by CR LF. Installed with qInstallMessageHandler right after the application
// object exists.
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// The log.txt line for one message, without its line end.
QString formatLogLine(QtMsgType type, const QMessageLogContext &context, const QString &message,
    const QDateTime &when);

#endif // VESKAR_LOGMESSAGEHANDLER_H
