#ifndef VESKAR_ENDTOENDTEST_H
#define VESKAR_ENDTOENDTEST_H

#include "tests/e2e/OperatorWalk.h"
#include "tests/e2e/RunningClient.h"
#include "tests/support/DevService.h"
#include "tests/support/XDisplay.h"

#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

// What the two end-to-end tests (the Linux client, Veskar.exe under Wine) share: the run
// folder, the development service, the X display with the operator's walk on it, the client and
// the billing agent, and the steps both check alike. A shared check that fails ends only itself:
// it is called last in a test function, or followed by a look at QTest::currentTestFailed().
class EndToEndTest : public QObject
{
    Q_OBJECT

protected:
    // The service, the display (a virtual one, or `display` when given) and the walk, whose
    // pictures go to build/screenshots/<shots>, emptied first.
    void setUpRun(const QString &shots, const QString &display = QString());
    // conf.ini: the service, the billing agent switch, a simulated face that qualifies in under
    // a second, and `extra`.
    void writeConf(bool agent, const QVariantMap &extra);
    // The billing agent, once it listens.
    void startAgent(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    // The next line of the agent's output that starts with `start`; empty on time-out.
    QByteArray agentLine(const QByteArray &start);
    QByteArray said() { return m_client->output(); }

    // The account's points (the demo account starts with 100) and the QR code, into `qrText`.
    void checkQrCodeAndPoints(QByteArray *qrText);
    // A card through the reader and the live capture to the pass, one point deducted.
    void checkCardPasses(const QString &name, const QString &idNumber);
    void checkClosingTheWindowEndsTheClient();

    std::unique_ptr<DevService> m_service;
    std::unique_ptr<XDisplay> m_x;
    std::unique_ptr<OperatorWalk> m_walk;
    std::unique_ptr<RunningClient> m_client;
    std::unique_ptr<QProcess> m_agent;
    QTemporaryDir m_run;
};

#endif // VESKAR_ENDTOENDTEST_H
