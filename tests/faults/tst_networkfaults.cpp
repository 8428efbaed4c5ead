#include "core/ProcessValues.h"
#include "login/QLoginDialog.h"
#include "mainwindow/Veskar.h"
#include "tests/support/DevService.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/QrDecoder.h"
#include "tests/support/TestHttpServer.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

const char machine[] = "0123456789ABCDEF0123456789ABCDEF";

enum class Kind { CloseAtOnce, ResetHalfway, NeverAnswer, WrongTypes };

// Replies of the right paths whose members all have the wrong JSON type.
const QList<QByteArray> wrongTypeChecks = {
    R"({"path":"/checkclientqrcode","flag":"1","errCode":"0","money":"lots","message":7})",
    R"({"path":["/checkclientqrcode"],"flag":{},"errCode":null,"data":true})",
    R"({"path":"/checkclientqrcode","flag":3.5,"errCode":[0],"message":{"a":1}})",
};
const QByteArray wrongTypeQrCode
    = R"({"path":"/getclientqrcode","flag":1,"errCode":0,"data":["a,b-c"]})";
const QByteArray wrongTypeCaptcha
    = R"({"path":"/getcaptcha","errCode":200,"data":{"id":1},"msg":5})";

// A broken service of one kind: one that fails or holds every request, or answers with wrong
// types.
std::unique_ptr<TestHttpServer> brokenService(Kind kind)
{
    auto server = std::make_unique<TestHttpServer>();
    switch (kind) {
    case Kind::CloseAtOnce:
        server->setFault(TestHttpServer::Fault::CloseAtOnce);
        break;
    case Kind::ResetHalfway:
        server->setFault(TestHttpServer::Fault::ResetHalfway);
        break;
    case Kind::NeverAnswer:
        server->setHolding(true);
        break;
    case Kind::WrongTypes:
        for (const QByteArray &body : wrongTypeChecks)
            server->queueReply("/checkclientqrcode", body);
        server->queueReply("/getclientqrcode", wrongTypeQrCode);
        server->queueReply("/auth/reloadcaptcha", wrongTypeCaptcha);
        server->queueReply("/auth/getcaptcha", wrongTypeCaptcha);
        break;
    }
    return server;
}

QImage picture(const QLabel *label)
{
    return label->pixmap(Qt::ReturnByValue).toImage();
}

} // namespace

// The windows that talk to the service meet a service that fails in the ways networks and
// services do. Each case ends with the same window working against a healthy service again and
// nothing it showed lost to the faulty replies.
class TestNetworkFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mainWindowOutlivesABrokenService_data();
    void mainWindowOutlivesABrokenService();
    void loginDialogOutlivesABrokenService_data();
    void loginDialogOutlivesABrokenService();

private:
    void addKinds();
    void setPoints(int points);

    DevService service;
};

void TestNetworkFaults::initTestCase()
{
    QVERIFY(service.start());
    netbarToken = service.activeToken(machine);
    QVERIFY(!netbarToken.isEmpty());
}

void TestNetworkFaults::addKinds()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("closes at once") << int(Kind::CloseAtOnce);
    QTest::newRow("resets halfway") << int(Kind::ResetHalfway);
    QTest::newRow("never answers") << int(Kind::NeverAnswer);
    QTest::newRow("wrong JSON types") << int(Kind::WrongTypes);
}

void TestNetworkFaults::setPoints(int points)
{
    const QJsonValue reply
        = service.admin("POST", "/dev/points", "account=demo&points=" + QByteArray::number(points));
    QVERIFY(reply.isObject());
}

void TestNetworkFaults::mainWindowOutlivesABrokenService_data()
{
    // clang-format off
    addKinds();
    // clang-format on
}

void TestNetworkFaults::mainWindowOutlivesABrokenService()
{
    QFETCH(int, kind);
    setPoints(100);
    serverBaseUrl = service.baseUrl();
    Veskar window(machine, nullptr);
    window.show();
    auto *money = window.findChild<QLabel *>("label_money");
    auto *qrCode = window.findChild<QLabel *>("label_qrcode");
    window.check_client();
    QTRY_COMPARE_WITH_TIMEOUT(money->text(), QString("100"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(
        !decodeQr(picture(qrCode)).isEmpty(), 10000); // the code, not the waiting card
    const QImage code = picture(qrCode);

    const auto broken = brokenService(Kind(kind));
    serverBaseUrl = broken->baseUrl();
    for (int i = 0; i < wrongTypeChecks.size(); ++i)
        window.check_client();
    window.change_qrcode();
    QVERIFY(broken->waitForRequests(wrongTypeChecks.size() + 1, 10000));
    QTest::qWait(300); // lets the failed transfers and the bad replies reach the window

    QVERIFY(window.isVisible());
    QCOMPARE(money->text(), QString("100"));
    QCOMPARE(picture(qrCode), code);

    setPoints(57);
    serverBaseUrl = service.baseUrl();
    window.check_client();
    QTRY_COMPARE_WITH_TIMEOUT(money->text(), QString("57"), 10000);
    window.change_qrcode();
    QTRY_VERIFY_WITH_TIMEOUT(picture(qrCode) != code, 10000);
}

void TestNetworkFaults::loginDialogOutlivesABrokenService_data()
{
    // clang-format off
    addKinds();
    // clang-format on
}

void TestNetworkFaults::loginDialogOutlivesABrokenService()
{
    QFETCH(int, kind);
    ModalAnswerer operatorAtDesk; // a bad reply may well show a message; it must not stick
    const auto broken = brokenService(Kind(kind));
    serverBaseUrl = broken->baseUrl();
    QLoginDialog dialog(machine, nullptr);
    dialog.show();
    auto *captcha = dialog.findChild<QLabel *>("label_code_image");
    auto *reload = dialog.findChild<QPushButton *>("pushButton");
    QVERIFY(broken->waitForRequests(1, 10000));
    QTest::mouseClick(reload, Qt::LeftButton);
    QVERIFY(broken->waitForRequests(2, 10000));
    QTest::qWait(300);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.resultCode, 0);

    serverBaseUrl = service.baseUrl();
    QTest::mouseClick(reload, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!picture(captcha).isNull(), 10000);
}

QTEST_MAIN(TestNetworkFaults)
#include "tst_networkfaults.moc"
