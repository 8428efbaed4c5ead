/*
 * Runs a private Xvfb server and drives it through command-line tools, each started afresh with
 * the environment that names its display. start() has to succeed first, since it reads the display
 * number the rest depends on. A window search looks once and returns; the waiting methods repeat
 * it at intervals. These calls block the calling thread without running its event loop, so the
 * windows have to belong to another process.
 */
#include "tests/support/XDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace {

const int toolTimeoutMs = 20000;
const int pollMs = 200;

} // namespace

XDisplay::XDisplay() = default;

XDisplay::~XDisplay()
{
    if (!m_server)
        return;
    m_server->terminate();
    // The server gets five seconds to end by itself; after kill() the second wait lets it be gone
    // before the QProcess is destroyed.
    if (!m_server->waitForFinished(5000))
        m_server->kill();
    m_server->waitForFinished(5000);
}

bool XDisplay::toolsPresent()
{
    for (const char *tool : { "Xvfb", "xdotool", "import" })
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    return true;
}

bool XDisplay::start(QSize screen)
{
    // Xvfb picks a free display itself and names it on the given descriptor.
    m_server = std::make_unique<QProcess>();
    m_server->start(QStringLiteral("Xvfb"),
        { "-displayfd", "1", "-screen", "0",
            QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), "-nolisten",
            "tcp" });
    if (!m_server->waitForStarted(toolTimeoutMs))
        return false;
    QByteArray number;
    // Output may arrive in pieces, so only the newline shows that the number is complete.
    while (!number.endsWith('\n') && m_server->waitForReadyRead(toolTimeoutMs))
        number += m_server->readAllStandardOutput();
    if (number.trimmed().isEmpty())
        return false;
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

QProcessEnvironment XDisplay::environment(QProcessEnvironment base) const
{
    base.insert("DISPLAY", m_display);
    base.insert("QT_QPA_PLATFORM", "xcb");
    return base;
}

QByteArray XDisplay::run(const QString &program, const QStringList &arguments) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment(QProcessEnvironment::systemEnvironment()));
    tool.start(program, arguments);
    // A tool that hangs is stopped, and what it wrote until then is still returned.
    if (!tool.waitForFinished(toolTimeoutMs))
        tool.kill();
    return tool.readAllStandardOutput();
}

QString XDisplay::xdotool(const QStringList &arguments) const
{
    return QString::fromLocal8Bit(run(QStringLiteral("xdotool"), arguments));
}

QString XDisplay::findWindow(const QString &title) const
{
    return xdotool({ "search", "--onlyvisible", "--name", title }).split('\n').value(0).trimmed();
}

QString XDisplay::waitForWindow(const QString &title, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    // The first look comes before the deadline is asked, so a time-out of 0 still checks once.
    do {
        const QString window = findWindow(title);
        if (!window.isEmpty())
            return window;
        QThread::msleep(pollMs);
    } while (!deadline.hasExpired());
    return QString();
}

bool XDisplay::waitForNoWindow(const QString &title, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        if (findWindow(title).isEmpty())
            return true;
        QThread::msleep(pollMs);
    } while (!deadline.hasExpired());
    return false;
}

QRect XDisplay::windowRect(const QString &window) const
{
    // "WINDOW=..\nX=12\nY=34\nWIDTH=..\nHEIGHT=..\n" with --shell.
    QHash<QString, int> values;
    for (const QString &line : xdotool({ "getwindowgeometry", "--shell", window }).split('\n')) {
        // For "X=12" equals is 1, which gives the key "X" and the value 12; lines without "=" are
        // skipped.
        const int equals = line.indexOf('=');
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1).toInt());
    }
    // Missing keys read as 0, so no output gives an empty rectangle at the origin.
    return QRect(
        values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

void XDisplay::click(const QString &window, QPoint at) const
{
    xdotool({ "mousemove", "--window", window, QString::number(at.x()), QString::number(at.y()),
        "click", "1" });
}

void XDisplay::clickAndType(const QString &window, QPoint at, const QString &text) const
{
    click(window, at);
    // No window is named here: the keys go to the one with the focus, which the click before is
    // there to give.
    xdotool({ "type", "--delay", "20", text });
}

void XDisplay::key(const QString &keys) const
{
    xdotool({ "key", keys });
}

QImage XDisplay::screenshot(const QString &savePath) const
{
    // PNG on standard output: polling the screen leaves no files behind.
    const QImage screen
        = QImage::fromData(run(QStringLiteral("import"), { "-window", "root", "png:-" }), "PNG");
    if (!savePath.isEmpty()) {
        // QImage::save() does not create missing folders.
        QDir().mkpath(QFileInfo(savePath).path());
        screen.save(savePath);
    }
    return screen;
}
