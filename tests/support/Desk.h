#ifndef VESKAR_DESK_H
#define VESKAR_DESK_H

#include "tests/support/ModalAnswerer.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

class QLabel;
class Veskar;

// One front desk for a test of the main window: a working folder of its own, current while the
// desk stands, with a conf.ini that names the simulated camera; the process-wide values as a
// start-up with a stored token leaves them; the operator answering message boxes; and the
// window once opened. Made in a test's init(), gone in its cleanup().
class Desk
{
public:
    Desk(const char *machineCode, const QByteArray &serviceUrl, const QByteArray &token);
    // Closes the window, then leaves and removes the folder.
    ~Desk();
    Desk(const Desk &) = delete;
    Desk &operator=(const Desk &) = delete;

    // A conf.ini value, for a window opened after it.
    void configure(const QString &key, const QVariant &value) const;
    // Makes and shows the window; false when it did not reach the screen.
    bool openWindow();
    QLabel *label(const char *objectName) const;

    const QTemporaryDir folder;
    ModalAnswerer answerer;
    std::unique_ptr<Veskar> window;

private:
    const QByteArray machineCode;
    const QString previousFolder;
};

#endif // VESKAR_DESK_H
