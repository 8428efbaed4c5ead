/*
 * Sets up the surroundings a main window needs and takes the window down again. The constructor
 * enters the temporary folder first, because conf.ini is opened by a relative name, and then sets
 * the global values. openWindow() comes after any configure() calls, and label() needs the window
 * it made.
 */
#include "tests/support/Desk.h"

#include "core/ProcessValues.h"
#include "mainwindow/Veskar.h"

#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QTest>

Desk::Desk(const char *machineCode, const QByteArray &serviceUrl, const QByteArray &token)
    : machineCode(machineCode)
    , previousFolder(QDir::currentPath())
{
    QDir::setCurrent(folder.path());
    // The simulated camera, which on Windows is not the default.
    configure(QStringLiteral("device/livecontrol"), QStringLiteral("sim"));
    serverBaseUrl = serviceUrl;
    netbarToken = token;
    netbarTitle = "维斯卡实名辅助客户端";
    netbarAppLink.clear();
    netbarAccount.clear();
    netbarPlaceName.clear();
    netbarCurVersion = 0;
    modelWzytj = 0;
    modelPubwinConsole = 0;
    modelShoudongduka = 0;
    verificationBusy = false;
}

Desk::~Desk()
{
    // The window has to go while its folder is still current, and before machineCode: that member
    // is declared after it and would otherwise be destroyed first.
    window.reset();
    QDir::setCurrent(previousFolder);
}

void Desk::configure(const QString &key, const QVariant &value) const
{
    QSettings(QStringLiteral("conf.ini"), QSettings::IniFormat).setValue(key, value);
}

bool Desk::openWindow()
{
    window = std::make_unique<Veskar>(machineCode.constData(), nullptr);
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
}

QLabel *Desk::label(const char *objectName) const
{
    // Null when the window has no label of that name.
    return window->findChild<QLabel *>(QLatin1String(objectName));
}
