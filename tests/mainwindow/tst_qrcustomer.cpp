#include "capture/live/QLiveDialog.h"
#include "core/ProcessValues.h"
#include "mainwindow/Veskar.h"
#include "tests/support/Desk.h"
#include "tests/support/DevService.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/OperatorInput.h"
#include "tests/support/StdoutCapture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QtTest>

#include <memory>

namespace {
const char machine[] = "0123456789ABCDEF0123456789ABCDEF";
} // namespace

// A customer who opened an account by QR code, from the client check to the verdict, against
// veskar-devservice and the simulated camera.
class TestQrCustomer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void customerIsVerifiedAndOneDeliveredMeanwhileIsDropped();

private:
    QString queueCustomer(const QByteArray &nameEncoded, const QByteArray &idNumber);

    DevService service;
    QByteArray token;
    std::unique_ptr<Desk> desk;
};

void TestQrCustomer::initTestCase()
{
    QVERIFY(service.start());
    token = service.activeToken(machine);
    QVERIFY(!token.isEmpty());
}

void TestQrCustomer::init()
{
    desk = std::make_unique<Desk>(machine, service.baseUrl(), token);
    // Slow enough for the operator's poll to find the live dialog on screen.
    desk->configure("livesim/interval", 300);
    QVERIFY(
        service.admin("POST", "/dev/points", "account=demo&points=100").toObject()["ok"].toBool());
    QVERIFY(service.admin("POST", "/dev/requests/clear").isObject());
    QVERIFY(desk->openWindow());
}

void TestQrCustomer::cleanup()
{
    desk->window.reset();
    QVERIFY(desk->answerer.take().isEmpty()); // no box for the operator on these paths
    desk.reset();
}

QString TestQrCustomer::queueCustomer(const QByteArray &nameEncoded, const QByteArray &idNumber)
{
    const QJsonObject queued
        = service.admin("POST", "/dev/qrcustomer", "name=" + nameEncoded + "&idcard=" + idNumber)
              .toObject();
    return queued["ok"].toBool() ? queued["checksum"].toString() : QString();
}

void TestQrCustomer::customerIsVerifiedAndOneDeliveredMeanwhileIsDropped()
{
    // Delivered one per check, oldest first.
    QVERIFY(!queueCustomer("%E8%B5%B5%E5%85%AD", "123456789012345677").isEmpty()); // 赵六
    QVERIFY(!queueCustomer("%E9%92%B1%E4%B8%83", "11010519491231002X").isEmpty()); // 钱七
    StdoutCapture out;
    desk->window->check_client();

    // While the live capture of the first runs, the next check delivers the second customer:
    // the window drops it before the capture goes on.
    bool secondSeen = false;
    onModal<QLiveDialog>(this, [&](QLiveDialog *) {
        desk->window->check_client();
        QTRY_VERIFY(out.text().contains("钱七"));
        secondSeen = true;
    });

    QTRY_COMPARE_WITH_TIMEOUT(desk->label("label_result")->text(), QString("认证通过"), 15000);
    QVERIFY(secondSeen);
    QCOMPARE(desk->label("label_name")->text(), QString("赵六"));
    QVERIFY(!verificationBusy);
    const QList<QByteArray> lines = out.lines();
    QVERIFY(lines.contains("idcard=123456789012345677"));
    QVERIFY(lines.contains("name=赵六"));
    QVERIFY(lines.contains("Identity=3"));
    QVERIFY(!lines.contains("name=钱七"));

    // One photo update; the service passes it only with the checksum of a delivered customer.
    int updates = 0;
    for (const QJsonValue &request : service.admin("GET", "/dev/requests").toArray())
        updates += request["path"].toString() == "/updatecurrentphoto";
    QCOMPARE(updates, 1);

    // The dropped customer is not offered again: the next check brings the points.
    desk->window->check_client();
    QTRY_COMPARE(desk->label("label_money")->text(), QString("99"));
}

QTEST_MAIN(TestQrCustomer)
#include "tst_qrcustomer.moc"
