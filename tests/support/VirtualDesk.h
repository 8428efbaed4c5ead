#ifndef VESKAR_VIRTUALDESK_H
#define VESKAR_VIRTUALDESK_H

#include <QProcessEnvironment>
#include <QString>

#include <memory>

class QProcess;

// A private X server (Xvfb on a display it picks itself) with the operator's hands (xdotool),
// for tests and benchmarks that need the client's real windows.
class VirtualDesk
{
public:
    VirtualDesk();
    ~VirtualDesk();
    VirtualDesk(const VirtualDesk &) = delete;
    VirtualDesk &operator=(const VirtualDesk &) = delete;

    // False when Xvfb or xdotool is missing or the server does not start.
    bool start();
    QString display() const { return name; } // ":N"
    // `base` with DISPLAY set to this desk and the xcb platform chosen.
    QProcessEnvironment environment(QProcessEnvironment base) const;

    // The first visible window whose title matches `titlePattern`, waiting for it to show
    // (xdotool's own limit); empty when none shows.
    QString findWindow(const QString &titlePattern) const;
    // A left click at a point of a window, in window coordinates.
    void click(const QString &window, int x, int y) const;

private:
    QString runXdotool(const QStringList &arguments) const;

    std::unique_ptr<QProcess> server;
    QString xdotool;
    QString name;
};

#endif // VESKAR_VIRTUALDESK_H
