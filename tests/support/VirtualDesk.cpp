/*
 * Starts Xvfb as a child process, learns its display number from its output and points xdotool at
 * it through the environment. start() has to succeed before the other methods are of use, as it
 * sets the display name and the tool's path. Each xdotool call blocks until the tool ends or 15
 * seconds pass.
 */
#include "tests/support/VirtualDesk.h"

#include <QProcess>
#include <QStandardPaths>

VirtualDesk::VirtualDesk() = default;

VirtualDesk::~VirtualDesk()
{
    if (!server)
        return;
    server->terminate();
    server->waitForFinished(5000);
}

bool VirtualDesk::start()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfb.isEmpty() || xdotool.isEmpty())
        return false;
    // Xvfb picks a free display itself and names it on the given descriptor.
    server = std::make_unique<QProcess>();
    server->start(xvfb, { "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp" });
    QByteArray number;
    // The number may come in pieces, so the newline marks its end; a time-out or the server's exit
    // also ends the loop.
    while (!number.endsWith('\n') && server->waitForReadyRead(10000))
        number += server->readAllStandardOutput();
    if (number.trimmed().isEmpty())
        return false;
    name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

QProcessEnvironment VirtualDesk::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DISPLAY"), name);
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return base;
}

QString VirtualDesk::findWindow(const QString &titlePattern) const
{
    // --sync makes xdotool itself wait for a match, up to the 15 seconds in runXdotool().
    return runXdotool({ "search", "--sync", "--onlyvisible", "--name", titlePattern })
            .split(QLatin1Char('\n'))
            .value(0)
            .trimmed();
}

void VirtualDesk::click(const QString &window, int x, int y) const
{
    runXdotool({ "mousemove", "--window", window, QString::number(x), QString::number(y), "click",
                 "1" });
}

QString VirtualDesk::runXdotool(const QStringList &arguments) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment(QProcessEnvironment::systemEnvironment()));
    tool.start(xdotool, arguments);
    tool.waitForFinished(15000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}
