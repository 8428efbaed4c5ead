#include "core/ProcessValues.h"
#include "mainwindow/Veskar.h"
#include "tests/support/Desk.h"
#include "tests/support/QrDecoder.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TestHttpServer.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

const char machine[] = "0123456789ABCDEF0123456789ABCDEF";
const QByteArray token = "9C3E1A7B5D2F4E6A8C0B1D3F5A7E9C2B";
const QByteArray tokenAndMachine = "?token=" + token + "&machine=" + machine;

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray checkReply(const QJsonObject &members)
{
    QJsonObject object { { "path", "/checkclientqrcode" }, { "errCode", 0 } };
    for (auto it = members.begin(); it != members.end(); ++it)
        object.insert(it.key(), it.value());
    return json(object);
}

// Only the check's "errCode" counts: the other two replies are used whatever theirs says.
QByteArray qrReply(const QString &data, int errCode = 0)
{
    return json({ { "path", "/getclientqrcode" }, { "flag", 0 }, { "errCode", errCode },
        { "data", data } });
}

QByteArray infoReply(const QString &data, int errCode = 0, const QString &path = "/getclientinfo")
{
    return json({ { "path", path }, { "flag", 0 }, { "errCode", errCode }, { "data", data } });
}

QImage labelPicture(const QLabel *label)
{
    return label->pixmap(Qt::ReturnByValue).toImage();
}

} // namespace

// The main window's requests and replies against a loopback HTTP server: the addresses it
// sends, and what every kind of reply changes in the window and the process values.
class TestExchange : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startupAsksForTheCodeAndSendsTheFingerprint();
    void buttonAndCheckSendTheirRequests();
    void checkBeforeTheFirstPaintSendsTheFirstRequestsToo();
    void qrCodeReplyShapes_data();
    void qrCodeReplyShapes();
    void checkReplyShowsPointsOrAppendsTheRefusal();
    void messageAreaKeepsTheNewestInView();
    void unreachableServiceIsOneLineEachWay();
    void customerWhileBusyIsDropped();
    void checksInFlightAreHandledInReplyOrder();
    void clientInfoReply_data();
    void clientInfoReply();

private:
    void openWindow();
    // Runs the event loop until the window has printed the reply carrying `marker`.
    bool waitForReply(const StdoutCapture &out, const QByteArray &marker) const;

    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<Desk> desk;
};

void TestExchange::init()
{
    server = std::make_unique<TestHttpServer>();
    desk = std::make_unique<Desk>(machine, server->baseUrl(), token);
    netbarAccount = "earlier";
    netbarPlaceName = "earlier";
    netbarCurVersion = 7;
}

void TestExchange::cleanup()
{
    desk.reset();
    server.reset();
    verificationBusy = false;
}

void TestExchange::openWindow()
{
    QVERIFY(desk->openWindow());
    QVERIFY(server->waitFor("/getclientqrcode", 1));
    QVERIFY(server->waitFor("/getclientinfo", 1));
}

bool TestExchange::waitForReply(const StdoutCapture &out, const QByteArray &marker) const
{
    QDeadlineTimer deadline(5000);
    while (!out.text().contains("encodedString=" + marker) && !deadline.hasExpired())
        QTest::qWait(10);
    QCoreApplication::processEvents(); // the queued picture, if one was rendered
    return out.text().contains("encodedString=" + marker);
}

void TestExchange::startupAsksForTheCodeAndSendsTheFingerprint()
{
    StdoutCapture out;
    openWindow();
    QFile program(QCoreApplication::applicationFilePath());
    QVERIFY(program.open(QIODevice::ReadOnly));
    const QByteArray md5
        = QCryptographicHash::hash(program.readAll(), QCryptographicHash::Md5).toHex().toUpper();

    QCOMPARE(server->requestsTo("/getclientqrcode").first().target,
        "/getclientqrcode?token=" + token + "&typ=1&machine=" + machine);
    QCOMPARE(server->requestsTo("/getclientinfo").first().target,
        "/getclientinfo" + tokenAndMachine + "&hash=" + md5);
    QVERIFY(out.lines().contains("hash=" + md5));
    // The window does not check by itself: that is the check thread's clock.
    QCOMPARE(server->requests().size(), 2);
    QCOMPARE(server->requests().first().method, QByteArray("GET"));

    // Until a code arrives the label shows a waiting card, not the frame's finder squares.
    const QImage waiting = labelPicture(desk->label("label_qrcode"));
    QCOMPARE(waiting.size(), QSize(164, 164));
    QVERIFY(decodeQr(waiting).isNull());
}

void TestExchange::buttonAndCheckSendTheirRequests()
{
    openWindow();
    QTest::mouseClick(desk->window->findChild<QPushButton *>("pushButton_change"), Qt::LeftButton);
    QVERIFY(server->waitFor("/getclientqrcode", 2));
    QCOMPARE(server->requestsTo("/getclientqrcode").last().target,
        "/getclientqrcode?token=" + token + "&typ=2&machine=" + machine);

    desk->window->check_client();
    desk->window->check_client(); // a second check does not wait for the first one's answer
    QVERIFY(server->waitFor("/checkclientqrcode", 2));
    for (const RecordedRequest &request : server->requestsTo("/checkclientqrcode"))
        QCOMPARE(request.target, "/checkclientqrcode" + tokenAndMachine);
}

// The first requests wait for the window's first paint; a check that comes earlier (a slow
// display) must not find the window without its network manager, nor overtake them.
void TestExchange::checkBeforeTheFirstPaintSendsTheFirstRequestsToo()
{
    desk->window = std::make_unique<Veskar>(machine, nullptr);
    desk->window->check_client();
    QVERIFY(server->waitFor("/getclientqrcode", 1));
    QVERIFY(server->waitFor("/getclientinfo", 1));
    QVERIFY(server->waitFor("/checkclientqrcode", 1));
    desk->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(desk->window.get()));
    desk->window->check_client();
    QVERIFY(server->waitFor("/checkclientqrcode", 2));
    QCOMPARE(server->requestsTo("/getclientqrcode").size(), 1); // sent once, not again on paint
    QCOMPARE(server->requestsTo("/getclientinfo").size(), 1);
}

void TestExchange::qrCodeReplyShapes_data()
{
    // clang-format off
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("errCode");
    QTest::addColumn<QByteArray>("account"); // empty: no picture, account unchanged

    QTest::newRow("one comma, one hyphen") << "VSK202612211019,demo-8F3A2C1D" << 0
                                           << QByteArray("demo");
    QTest::newRow("Chinese account") << "VSK1,星河网咖-01" << 0 << QByteArray("星河网咖");
    QTest::newRow("refused, well shaped") << "VSK1,demo-8F3A" << 3 << QByteArray("demo");
    QTest::newRow("two commas") << "VSK1,demo-8F3A,2C1D" << 0 << QByteArray();
    QTest::newRow("no hyphen") << "VSK1,demo8F3A2C1D" << 0 << QByteArray();
    QTest::newRow("two hyphens") << "VSK1,demo-8F3A-2C1D" << 0 << QByteArray();
    QTest::newRow("no comma") << "VSK1demo-8F3A2C1D" << 0 << QByteArray();
    // clang-format on
}

void TestExchange::qrCodeReplyShapes()
{
    QFETCH(QString, data);
    QFETCH(int, errCode);
    QFETCH(QByteArray, account);
    StdoutCapture out;
    openWindow();
    const QImage waiting = labelPicture(desk->label("label_qrcode"));

    server->queueReply("/getclientqrcode", qrReply(data, errCode));
    desk->window->change_qrcode();
    QVERIFY(waitForReply(out, qrReply(data, errCode)));

    const QImage shown = labelPicture(desk->label("label_qrcode"));
    if (account.isEmpty()) {
        QCOMPARE(netbarAccount, QByteArray("earlier"));
        QCOMPARE(shown, waiting);
        QVERIFY(!out.text().contains("temp_width="));
    } else {
        QCOMPARE(netbarAccount, account);
        QCOMPARE(shown.size(), QSize(164, 164));
        QCOMPARE(decodeQr(shown), data.toUtf8()); // the whole text, not only the account
    }
}

void TestExchange::checkReplyShowsPointsOrAppendsTheRefusal()
{
    StdoutCapture out;
    openWindow();
    // Without "flag" the reply is not looked at.
    QJsonObject noFlag { { "path", "/checkclientqrcode" }, { "errCode", 3 },
        { "message", "无标志" } };
    server->queueReply("/checkclientqrcode", json(noFlag));
    desk->window->check_client();
    QVERIFY(waitForReply(out, json(noFlag)));
    QVERIFY(out.lines().contains("flag is empty"));

    const QByteArray points = checkReply({ { "flag", 1 }, { "money", 57 } });
    server->queueReply("/checkclientqrcode", points);
    desk->window->check_client();
    QVERIFY(waitForReply(out, points));
    QCOMPARE(desk->label("label_money")->text(), QString("57"));
    QVERIFY(out.lines().contains("money=57"));

    // Refused checks keep the points; a refusal that repeats adds one paragraph, not one per
    // check, until an accepted check comes in between. The flagless one added none.
    const QByteArray refused = checkReply(
        { { "flag", 1 }, { "money", 3 }, { "errCode", 3 }, { "message", "该令牌已绑定其他机器" } });
    for (const QByteArray &reply : { refused, refused, refused, points, refused }) {
        server->queueReply("/checkclientqrcode", reply);
        const int before = out.text().count("encodedString=" + reply);
        desk->window
            ->check_client(); // one after the other: replies in flight may come in any order
        QTRY_COMPARE(out.text().count("encodedString=" + reply), before + 1);
    }
    QCOMPARE(desk->label("label_money")->text(), QString("57"));
    QCOMPARE(desk->window->findChild<QTextEdit *>("textEdit")->toPlainText(),
        QString("该令牌已绑定其他机器\n该令牌已绑定其他机器"));

    // The message is text for the operator: markup in it is shown, not obeyed (no picture
    // loaded from a path the service names).
    const QString markup = R"(<img src="/etc/hostname"><b>余额不足</b>)";
    const QByteArray marked
        = checkReply({ { "flag", 1 }, { "errCode", 5 }, { "message", markup } });
    server->queueReply("/checkclientqrcode", marked);
    desk->window->check_client();
    QVERIFY(waitForReply(out, marked));
    QVERIFY(
        desk->window->findChild<QTextEdit *>("textEdit")->toPlainText().endsWith("\n" + markup));
}

// A 100 KB refusal that repeats is one paragraph, cut short; however many different refusals
// come in, the area keeps only the newest few hundred paragraphs, and the newest one is in view
// (the area is not disabled: the operator can scroll it).
void TestExchange::messageAreaKeepsTheNewestInView()
{
    StdoutCapture out; // keeps the replies' copies out of the test's log
    openWindow();
    auto *area = desk->window->findChild<QTextEdit *>("textEdit");
    QVERIFY(area->isEnabled());
    QVERIFY(area->isReadOnly());
    const QString big(100 * 1024, QChar(u'满'));
    const int count = 305;
    for (int i = 0; i < 5; ++i)
        server->queueReply("/checkclientqrcode",
            checkReply({ { "flag", 1 }, { "errCode", 3 }, { "message", big } }));
    for (int i = 0; i < count; ++i) {
        const QString message = QStringLiteral("拒绝%1 ").arg(i) + QString(200, QChar(u'长'));
        server->queueReply("/checkclientqrcode",
            checkReply({ { "flag", 1 }, { "errCode", 3 }, { "message", message } }));
    }
    for (int i = 0; i < 5; ++i)
        desk->window->check_client();
    QTRY_COMPARE(server->count("/checkclientqrcode"), 5);
    QTRY_COMPARE(out.text().count("encodedString={\"errCode\":3"), 5);
    QCOMPARE(area->document()->blockCount(), 1);
    QCOMPARE(area->toPlainText(), big.left(1000) + "…");

    for (int i = 0; i < count; ++i)
        desk->window->check_client();
    // Generous: the sanitized build on a loaded machine answers a few dozen checks a second.
    QTRY_COMPARE_WITH_TIMEOUT(out.text().count("encodedString={\"errCode\":3"), count + 5, 90000);
    QCOMPARE(area->document()->blockCount(), 300);
    QVERIFY(
        area->document()->characterCount() <= 300 * 1002); // each 1000 characters, "…" and its end
    QVERIFY(area->document()->firstBlock().text().startsWith("拒绝")); // the oldest went first
    QApplication::processEvents();
    QScrollBar *bar = area->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
}

// A service that stops answering gives one line when it starts and one when it answers again,
// not a line for every 2-second check; a QR code that never came is asked for again.
void TestExchange::unreachableServiceIsOneLineEachWay()
{
    openWindow();
    auto *area = desk->window->findChild<QTextEdit *>("textEdit");
    const QByteArray reachable = serverBaseUrl;
    serverBaseUrl = "http://127.0.0.1:" + QByteArray::number(TestHttpServer::closedPort());
    StdoutCapture out;
    for (int i = 0; i < 4; ++i) {
        desk->window->check_client();
        QTRY_COMPARE(out.text().count("encodedString=\n"), i + 1);
    }
    QCOMPARE(area->toPlainText(), QString("无法连接认证服务，正在自动重试…"));
    serverBaseUrl = reachable;
    netbarAccount.clear(); // no code came yet: the service's return brings one
    const int codesAsked = server->count("/getclientqrcode");
    const QByteArray points = checkReply({ { "flag", 1 }, { "money", 9 } });
    for (int i = 0; i < 3; ++i) {
        server->queueReply("/checkclientqrcode", points);
        desk->window->check_client();
    }
    QTRY_COMPARE(out.text().count("encodedString=" + points), 3);
    QCOMPARE(
        area->toPlainText(), QString("无法连接认证服务，正在自动重试…\n与认证服务的连接已恢复"));
    QCOMPARE(out.lines().count("service unreachable"), 1);
    QTRY_COMPARE(server->count("/getclientqrcode"), codesAsked + 1);
    QVERIFY(server->requestsTo("/getclientqrcode").last().target.contains("&typ=1&"));
}

void TestExchange::customerWhileBusyIsDropped()
{
    StdoutCapture out;
    openWindow();
    desk->label("label_name")->setText("李四");
    verificationBusy = true; // a card verification runs its dialogs
    const QByteArray customer = checkReply({ { "flag", 2 }, { "idcard", "11010519491231002X" },
        { "name", "王五" }, { "photo", "" }, { "checksum", "C1" } });
    server->queueReply("/checkclientqrcode", customer);
    desk->window->check_client();
    QVERIFY(waitForReply(out, customer));
    QCOMPARE(desk->label("label_name")->text(), QString("李四"));
    QVERIFY(!out.text().contains("idcard="));
    QVERIFY(verificationBusy);
}

void TestExchange::checksInFlightAreHandledInReplyOrder()
{
    StdoutCapture out;
    openWindow();
    server->setHolding(true);
    desk->window->check_client();
    desk->window->check_client();
    QTRY_COMPARE(server->heldCount(), 2);

    // The later request is answered first; each reply counts when it arrives.
    server->answerHeld(1, checkReply({ { "flag", 1 }, { "money", 20 } }));
    QTRY_COMPARE(desk->label("label_money")->text(), QString("20"));
    server->answerHeld(0, checkReply({ { "flag", 1 }, { "money", 10 } }));
    QTRY_COMPARE(desk->label("label_money")->text(), QString("10"));
    QList<QByteArray> moneyLines;
    for (const QByteArray &line : out.lines()) {
        if (line.startsWith("money="))
            moneyLines.append(line);
    }
    QCOMPARE(moneyLines, (QList<QByteArray> { "money=20", "money=10" }));
}

void TestExchange::clientInfoReply_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("placeName");
    QTest::addColumn<int>("curVersion");
    QTest::addColumn<QByteArray>("line"); // empty: none to look for

    const QString info = R"({"accountinfo":{"placeName":"维斯卡网咖（演示店）","curVersion":10203}})";
    QTest::newRow("account info") << infoReply(info) << QByteArray("维斯卡网咖（演示店）") << 10203
                                  << QByteArray("curVersion=10203");
    QTest::newRow("refused, used all the same")
            << infoReply(info, 9) << QByteArray("维斯卡网咖（演示店）") << 10203
            << QByteArray("placeName=维斯卡网咖（演示店）");
    QTest::newRow("no accountinfo") << infoReply(R"({"other":1})") << QByteArray() << 0
                                    << QByteArray("placeName=");
    QTest::newRow("data not JSON") << infoReply("accountinfo") << QByteArray("earlier") << 7
                                   << QByteArray("json parse error1");
    QTest::newRow("data not a string")
            << json({{"path", "/getclientinfo"}, {"flag", 0}, {"data", QJsonObject{{"accountinfo", 1}}}})
            << QByteArray("earlier") << 7 << QByteArray("json parse error1");
    QTest::newRow("path in another case") << infoReply(info, 0, "/GetClientInfo")
                                          << QByteArray("earlier") << 7 << QByteArray();
    // clang-format on
}

void TestExchange::clientInfoReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, placeName);
    QFETCH(int, curVersion);
    QFETCH(QByteArray, line);
    StdoutCapture out;
    server->queueReply("/getclientinfo", reply);
    openWindow();
    QVERIFY(waitForReply(out, reply));
    QCOMPARE(netbarPlaceName, placeName);
    QCOMPARE(netbarCurVersion, curVersion);
    if (!line.isEmpty())
        QVERIFY2(out.lines().contains(line), line);
}

QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
