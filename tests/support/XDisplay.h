#ifndef VESKAR_XDISPLAY_H
#define VESKAR_XDISPLAY_H

#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <memory>

class QProcess;

// A virtual X server (Xvfb) for one test, and the operator's hands on it through xdotool:
// find a window by its title, click into it, type, press keys, take a screenshot. Waits poll
// what appears, with generous limits, so a loaded machine only makes them slower.
class XDisplay
{
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    // Xvfb, xdotool and ImageMagick's import are all installed.
    static bool toolsPresent();

    // Starts a server on a display it picks itself; false when it does not come up.
    bool start(QSize screen = QSize(1280, 1024));
    // Drives a display that runs already (":N") instead of starting one.
    void attach(const QString &display) { m_display = display; }
    // `base` with DISPLAY set to this server and Qt's X platform chosen.
    QProcessEnvironment environment(QProcessEnvironment base) const;

    // The id of a visible window whose title matches `title` (a regular expression), once it
    // shows; empty when none does within `timeoutMs`.
    QString waitForWindow(const QString &title, int timeoutMs = 30000) const;
    // True once no visible window matches `title`.
    bool waitForNoWindow(const QString &title, int timeoutMs = 30000) const;
    QString findWindow(const QString &title) const; // at once; empty when none
    QRect windowRect(const QString &window) const; // on the screen

    // Input goes where the pointer is, as on a desk without a window manager. xdotool types a
    // character the keyboard map lacks (Chinese) by remapping a key for a moment, which a slow
    // client can miss: type what the keyboard has.
    void click(const QString &window, QPoint at) const;
    void clickAndType(const QString &window, QPoint at, const QString &text) const;
    void key(const QString &keys) const;

    // The whole screen, also saved as `savePath` when one is given.
    QImage screenshot(const QString &savePath = QString()) const;

    QString xdotool(const QStringList &arguments) const;

private:
    QByteArray run(const QString &program, const QStringList &arguments) const;

    std::unique_ptr<QProcess> m_server;
    QString m_display;
};

#endif // VESKAR_XDISPLAY_H
