/*
 * Builds a run in layers, each resting on the one before: setUpRun() makes the service, the
 * display and the walk on them, writeConf() needs the service's address, and the checks need
 * m_walk and an m_client that the caller has set. The checks compare three sources: the screen,
 * the lines the client prints and the requests the service received.
 */
#include "tests/e2e/EndToEndTest.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

void EndToEndTest::setUpRun(const QString &shots, const QString &display)
{
    QVERIFY(m_run.isValid());
    const QString shotsFolder = QStringLiteral(VESKAR_BIN_DIR "/../screenshots/") + shots;
    QDir(shotsFolder).removeRecursively();
    QVERIFY(QDir().mkpath(shotsFolder));

    m_service = std::make_unique<DevService>();
    QVERIFY(m_service->start());
    m_x = std::make_unique<XDisplay>();
    if (display.isEmpty())
        QVERIFY(m_x->start());
    else
        m_x->attach(display);
    // The walk keeps references to both objects; m_walk is declared after them, so it is destroyed
    // first.
    m_walk = std::make_unique<OperatorWalk>(*m_x, *m_service, m_run.path(), shotsFolder);
}

void EndToEndTest::writeConf(bool agent, const QVariantMap &extra)
{
    // QSettings writes the file when it goes out of scope at the latest, so the client has to
    // start after this returns.
    QSettings conf(m_run.filePath("conf.ini"), QSettings::IniFormat);
    conf.setValue("service/baseurl", QString::fromUtf8(m_service->baseUrl()));
    conf.setValue("model/pubwinconsole", agent ? 1 : 0);
    conf.setValue("livesim/interval", 250);
    // Written last, so `extra` can override the values above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        conf.setValue(it.key(), it.value());
}

void EndToEndTest::startAgent(
    const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    m_agent = std::make_unique<QProcess>();
    m_agent->setProcessEnvironment(environment);
    m_agent->start(program, arguments);
    QVERIFY(!agentLine("listening on").isEmpty());
}

QByteArray EndToEndTest::agentLine(const QByteArray &start)
{
    // Lines that do not match are consumed, so expected lines have to be asked for in the order
    // they are printed.
    for (QDeadlineTimer deadline(30000); !deadline.hasExpired();) {
        // A long line may arrive in parts: only a whole one is read.
        if (!m_agent->canReadLine()) {
            m_agent->waitForReadyRead(200);
            continue;
        }
        const QByteArray line = m_agent->readLine().trimmed();
        if (line.startsWith(start))
            return line;
    }
    return QByteArray();
}

void EndToEndTest::checkQrCodeAndPoints(QByteArray *qrText)
{
    QVERIFY2(m_client->waitForOutput("money=100"), said().constData());
    *qrText = m_walk->mainQrCode();
    QVERIFY2(QRegularExpression("^VSK\\w+,demo-\\w+$").match(*qrText).hasMatch(),
        qPrintable(*qrText + m_walk->failure()));
    m_walk->shot("main", m_walk->mainWindow(), "mainwindow/Veskar.ui");
}

void EndToEndTest::checkCardPasses(const QString &name, const QString &idNumber)
{
    QVERIFY(m_walk->placeCard(name, idNumber));
    QCOMPARE(m_walk->verdictAfterLiveCapture("card-passed", "live-capture"),
        OperatorWalk::Verdict::Passed);
    QVERIFY(m_walk->removeCard());
    QVERIFY(m_client->waitForOutput("money=99"));
    // Counts the service's whole list, so an earlier card check in the same run would break it.
    QCOMPARE(m_walk->requestsTo("/checkwithidcard").size(), 1);
}

void EndToEndTest::checkClosingTheWindowEndsTheClient()
{
    QVERIFY(m_walk->closeMainWindow());
    int exitCode = -1;
    QVERIFY(m_client->waitForExit(30000, &exitCode));
    QCOMPARE(exitCode, 0);
}
