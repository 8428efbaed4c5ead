#include "capture/card/CardReaderLibrary.h"
#include "capture/card/ReadThread.h"
#include "capture/live/LiveDetectWidget.h"
#include "capture/live/QLiveDialog.h"
#include "core/ProcessValues.h"
#include "mainwindow/Veskar.h"
#include "service/PictureLoader.h"
#include "service/ServiceRequest.h"
#include "tests/support/AgentProcess.h"
#include "tests/support/CardOnReader.h"
#include "tests/support/Desk.h"
#include "tests/support/DevService.h"
#include "tests/support/FaultyRelay.h"
#include "tests/support/OperatorInput.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TestHttpServer.h"
#include "verify/DeductionLookup.h"
#include "verify/QHandleDialog.h"
#include "verify/QUploadDialog.h"

#include <QAbstractEventDispatcher>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QTimerEvent>
#include <QtTest>

#include <signal.h>

#include <functional>
#include <memory>

namespace {

const char machine[] = "0123456789ABCDEF0123456789ABCDEF";
const char *const panelLabels[]
    = { "label_zjzp", "label_xczp", "label_name", "label_id", "label_result" };
const QString passed = QStringLiteral("认证通过");
const QString notPassed = QStringLiteral("认证未通过");

void clickCancel(QDialog *dialog)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>("pushButton_cancel"), Qt::LeftButton);
}

QByteArray fileBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Whole verifications through the main window's real entry points (update_info, handle_check
// and the client check), against veskar-devservice, the simulated camera and veskar-agent.
class TestVerification : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cardOnTheReaderIsVerifiedAndHandedOff();
    void cardReadPassesAndThePanelClearsLater();
    void failingVerdictStaysRedWithoutHandoff();
    void nextCustomerEndsTheClearingTimer();
    void passIsHandedToTheAgent_data();
    void passIsHandedToTheAgent();
    void alternativeCaptureSendsNoCardPhoto();
    void unusableCardPhotoIsSentEmpty_data();
    void unusableCardPhotoIsSentEmpty();
    void replyOfAnotherPathIsTakenAsAPass();
    void outsideTextsAreShownAsPlainText();
    void qrCustomerIsVerifiedWithTheServicePhoto();
    void abortedVerificationClearsThePanel_data();
    void abortedVerificationClearsThePanel();
    void cardDuringAVerificationIsDropped();
    void cancelledManualEntryLeavesAnEmptyPanel();
    void missingAgentIsReportedAndTheVerdictStays();
    void hungAgentDoesNotFreezeTheWindow();
    void agentClosingAtOnceIsNoHandoff();
    void lostVerdictIsLookedUpInTheRecords_data();
    void lostVerdictIsLookedUpInTheRecords();

private:
    void openWindow();
    void readCard(const QString &name, const QString &idNumber);
    void enterManually(const QString &name, const QString &idNumber);
    bool panelIsEmpty() const;
    int panelTimer() const;
    QJsonArray serviceRequests(const QString &path);
    int deductionsFor(DevService &from, const QByteArray &serviceToken, const QString &idNumber,
        const QDateTime &since);

    DevService service;
    QByteArray token;
    std::unique_ptr<AgentProcess> agent;
    std::unique_ptr<Desk> desk;
};

void TestVerification::initTestCase()
{
    QVERIFY(service.start());
    token = service.activeToken(machine);
    QVERIFY(!token.isEmpty());
}

void TestVerification::init()
{
    agent = std::make_unique<AgentProcess>(); // also keeps any other agent out of reach
    desk = std::make_unique<Desk>(machine, service.baseUrl(), token);
    desk->configure("livesim/interval", 20);
    QVERIFY(QFile::copy(VESKAR_SOURCE_DIR "/resources/samples/card_photo.bmp", "photo.bmp"));
    QVERIFY(
        service.admin("POST", "/dev/points", "account=demo&points=100").toObject()["ok"].toBool());
    QVERIFY(service.admin("POST", "/dev/requests/clear").isObject());
    // A lookup of the records against a service that does not answer ends in seconds.
    DeductionLookup::setSchedule({ { 50, 100 }, 1000, 4000 });
}

void TestVerification::cleanup()
{
    serviceRequest::setTransferTimeout(serviceRequest::defaultTransferTimeoutMs);
    service.admin("POST", "/dev/stall", "seconds=0");
    desk->window.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    QVERIFY(desk->answerer.take().isEmpty()); // every box a test caused was checked by it
    desk.reset();
    agent.reset();
}

void TestVerification::openWindow()
{
    QVERIFY(desk->openWindow());
}

// A card record as the reader thread hands it over; the whole verification runs inside.
void TestVerification::readCard(const QString &name, const QString &idNumber)
{
    desk->window->update_info(name, "男", "汉", "19900101", idNumber, "北京市东城区", "公安局",
        "20200101", "20400101", "");
}

// The operator presses 手工录入, types into the dialog and confirms.
void TestVerification::enterManually(const QString &name, const QString &idNumber)
{
    onModal<QHandleDialog>(this, [name, idNumber](QHandleDialog *dialog) {
        typeText(dialog->findChild<QLineEdit *>("lineEdit_name"), name);
        typeText(dialog->findChild<QLineEdit *>("lineEdit_id"), idNumber);
        QTest::mouseClick(dialog->findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    });
    QTest::mouseClick(desk->window->findChild<QPushButton *>("pushButton_handle"), Qt::LeftButton);
}

bool TestVerification::panelIsEmpty() const
{
    for (const char *name : panelLabels) {
        if (!desk->label(name)->text().isEmpty()
            || !desk->label(name)->pixmap(Qt::ReturnByValue).isNull())
            return false;
    }
    return true;
}

int TestVerification::panelTimer() const
{
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(desk->window.get());
    for (const QAbstractEventDispatcher::TimerInfo &timer : timers) {
        if (timer.interval == 30000)
            return timer.timerId;
    }
    return 0;
}

// The deductions the service recorded for an identity number since a moment.
int TestVerification::deductionsFor(DevService &from, const QByteArray &serviceToken,
    const QString &idNumber, const QDateTime &since)
{
    const QString format = "yyyy-MM-dd hh:mm:ss";
    const QDateTime until = QDateTime::currentDateTime().addSecs(60);
    const QJsonValue reply = from.admin("PUT", "/clientrecord",
        "&token=" + serviceToken + "&start=" + QUrl::toPercentEncoding(since.toString(format))
            + "&end=" + QUrl::toPercentEncoding(until.toString(format)) + "&machine=" + machine);
    int count = 0;
    for (const QJsonValue record :
        QJsonDocument::fromJson(reply["data"].toString().toUtf8()).array())
        count += record["PersonId"].toString() == idNumber;
    return count;
}

QJsonArray TestVerification::serviceRequests(const QString &path)
{
    QJsonArray matching;
    for (const QJsonValue entry : service.admin("GET", "/dev/requests").toArray()) {
        if (entry["path"].toString() == path)
            matching.append(entry);
    }
    return matching;
}

// The whole road: the reader thread reads the card, the window verifies it and hands it to the
// agent. A card laid on the reader while the first customer faces the camera is dropped; the next
// one after the verification is handled.
void TestVerification::cardOnTheReaderIsVerifiedAndHandedOff()
{
    modelPubwinConsole = 1;
    QVERIFY(agent->start());
    QVERIFY(QFile::remove("photo.bmp")); // the reader leaves its own
    openWindow();
    const CardReaderLibrary reader(VESKAR_BIN_DIR "/libsdtapi.so");
    CardOnReader cards;
    const auto placeCard = [&cards](const QString &name, const QString &idNumber) {
        cards.put(name, idNumber, VESKAR_SOURCE_DIR "/resources/samples/card_photo.bmp");
    };
    ReadThread thread(reader, 50);
    connect(&thread, &ReadThread::UpdateUserInfo, desk->window.get(), &Veskar::update_info);
    int delivered = 0;
    connect(&thread, &ReadThread::UpdateUserInfo, this, [&] { ++delivered; });
    onModal<QLiveDialog>(this, [&](QLiveDialog *) {
        placeCard("李四", "000000000000000001");
        QTRY_COMPARE_WITH_TIMEOUT(delivered, 2, 10000); // arrives while 张三 is being verified
    });

    StdoutCapture output;
    placeCard("张三", "11010519491231002X");
    thread.start();
    QVERIFY(agent->waitForRecords(1, 20000));
    placeCard("王五", "123456789012345677");
    QVERIFY(agent->waitForRecords(2, 20000));
    QTRY_VERIFY(!verificationBusy);

    const QList<QJsonObject> records = agent->records();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0]["name"].toString(), QString("张三"));
    QCOMPARE(records[0]["idNumber"].toString(), QString("11010519491231002X"));
    QCOMPARE(records[0]["cardPhotoPath"].toString(),
        QDir(desk->folder.path()).absoluteFilePath("zp1.jpg"));
    QCOMPARE(records[1]["name"].toString(), QString("王五"));
    QCOMPARE(serviceRequests("/checkwithidcard").size(), 2);
    const QList<QByteArray> lines = output.lines();
    QVERIFY(lines.contains("update_info: name=张三 id=11010519491231002X"));
    QVERIFY(!output.text().contains("name=李四"));
    QCOMPARE(QImage("zp1.jpg", "JPG").size(), QSize(134, 165)); // the reader's photo, fitted
}

void TestVerification::cardReadPassesAndThePanelClearsLater()
{
    openWindow();
    desk->window->findChild<QLabel *>("label_money")->setText("57");
    StdoutCapture output;
    readCard("张三", "11010519491231002X");

    QCOMPARE(desk->label("label_result")->text(), passed);
    QCOMPARE(desk->label("label_result")->styleSheet(),
        QString("color:green;font:26pt;font-weight:bold;"));
    QCOMPARE(desk->label("label_name")->text(), QString("张三"));
    QCOMPARE(desk->label("label_id")->text(), QString("11010519491231002X"));
    for (const char *name : { "label_zjzp", "label_xczp" }) {
        const QPixmap shown = desk->label(name)->pixmap(Qt::ReturnByValue);
        QVERIFY2(!shown.isNull(), name);
        QVERIFY(shown.width() <= 134 && shown.height() <= 178);
        QVERIFY(shown.width() == 134 || shown.height() == 178); // scaled to the label
        // The files hold the pictures as shown.
        const QImage file(QString(name) == "label_zjzp" ? "zp1.jpg" : "zp2.jpg", "JPG");
        QCOMPARE(file.size(), shown.size());
    }
    const QList<QByteArray> lines = output.lines();
    QVERIFY(lines.contains("update_info: name=张三 id=11010519491231002X"));
    QVERIFY(lines.contains("Identity=1"));
    QVERIFY(lines.contains("QUploadDialog-name=张三"));

    const QJsonArray requests = serviceRequests("/checkwithidcard");
    QCOMPARE(requests.size(), 1);
    // The card photo is photo.bmp as JPEG ("/9j/" once percent-encoded).
    QVERIFY(requests[0]["body"].toString().startsWith(
        "&name=%E5%BC%A0%E4%B8%89&id=11010519491231002X&zp1=%2F9j%2F"));

    const int timer = panelTimer();
    QVERIFY2(timer != 0, "no 30-second panel timer");
    QTimerEvent event(timer);
    QApplication::sendEvent(desk->window.get(), &event);
    QVERIFY(panelIsEmpty());
    QCOMPARE(desk->label("label_money")->text(), QString("57"));
    QCOMPARE(panelTimer(), 0); // once: the timer is stopped
    QVERIFY(!verificationBusy);
}

void TestVerification::failingVerdictStaysRedWithoutHandoff()
{
    modelPubwinConsole = 1;
    QVERIFY(agent->start());
    openWindow();
    readCard("张不通过", "123456789012345677");

    QCOMPARE(desk->label("label_result")->text(), notPassed);
    QCOMPARE(desk->label("label_result")->styleSheet(),
        QString("color:red;font:26pt;font-weight:bold;"));
    QCOMPARE(desk->label("label_name")->text(), QString("张不通过"));
    QVERIFY(!desk->window->isMinimized());
    QCOMPARE(panelTimer(), 0);
    QTest::qWait(200);
    QVERIFY(agent->records().isEmpty());
}

// The clearing timer of a pass belongs to that customer: the next verification ends it, so it
// neither empties the next customer's panel while it runs nor the red verdict it leaves.
void TestVerification::nextCustomerEndsTheClearingTimer()
{
    openWindow();
    readCard("张三", "123456789012345677");
    QCOMPARE(desk->label("label_result")->text(), passed);
    const int firstTimer = panelTimer();
    QVERIFY(firstTimer != 0);

    readCard("张不通过", "123456789012345677");
    QCOMPARE(desk->label("label_result")->text(), notPassed);
    QCOMPARE(panelTimer(), 0);
    QTimerEvent late(firstTimer);
    QApplication::sendEvent(desk->window.get(), &late);
    QCOMPARE(desk->label("label_result")->text(), notPassed);
    QCOMPARE(desk->label("label_name")->text(), QString("张不通过"));
}

void TestVerification::passIsHandedToTheAgent_data()
{
    // clang-format off
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("idNumber");
    QTest::newRow("card read") << false << "张三" << "11010519491231002X";
    QTest::newRow("manual entry of a one-character name") << true << "李" << "00000000000000001X";
    // clang-format on
}

void TestVerification::passIsHandedToTheAgent()
{
    QFETCH(bool, manual);
    QFETCH(QString, name);
    QFETCH(QString, idNumber);
    modelPubwinConsole = 1;
    QVERIFY(agent->start());
    openWindow();
    StdoutCapture output;
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    if (manual)
        enterManually(name, idNumber);
    else
        readCard(name, idNumber);

    QVERIFY(agent->waitForRecords(1));
    const QJsonObject record = agent->records().first();
    QCOMPARE(record["dwData"].toInt(), 3153);
    QCOMPARE(record["cbData"].toInt(), 1066);
    QCOMPARE(record["name"].toString(), name);
    QCOMPARE(record["idNumber"].toString(), idNumber);
    const QDir here(desk->folder.path());
    QCOMPARE(
        record["cardPhotoPath"].toString(), manual ? QString() : here.absoluteFilePath("zp1.jpg"));
    QCOMPARE(record["livePhotoPath"].toString(), here.absoluteFilePath("zp2.jpg"));
    QVERIFY(record["zeroElsewhere"].toBool());
    const qint64 time = qint64(record["time"].toDouble());
    QVERIFY(time >= before && time <= QDateTime::currentSecsSinceEpoch());

    QVERIFY(output.lines().contains(manual ? "Identity=2" : "Identity=1"));
    QCOMPARE(serviceRequests(manual ? "/checkwithhandle" : "/checkwithidcard").size(), 1);
    QVERIFY(desk->window->isMinimized());
    QVERIFY(panelIsEmpty());
    QCOMPARE(panelTimer(), 0);
    if (manual)
        QVERIFY(!QFile::exists("zp1.jpg")); // a manual entry writes no card photo
}

void TestVerification::alternativeCaptureSendsNoCardPhoto()
{
    modelWzytj = 1;
    modelPubwinConsole = 1;
    QVERIFY(agent->start());
    {
        QFile older("zp1.jpg"); // an earlier customer's
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older card photo");
    }
    openWindow();
    StdoutCapture output;
    readCard("王五", "123456789012345677");

    QVERIFY(output.lines().contains("GaLiveEvent=1"));
    QVERIFY(!QImage("zp2.jpg", "JPG").isNull()); // the face kept its line breaks and still decoded
    QVERIFY(agent->waitForRecords(1));
    const QJsonObject record = agent->records().first();
    QCOMPARE(record["name"].toString(), QString("王五"));
    // Nothing was written as zp1.jpg: the record names no card photo rather than the older one.
    QCOMPARE(record["cardPhotoPath"].toString(), QString());
    QCOMPARE(fileBytes("zp1.jpg"), QByteArray("older card photo"));
    const QJsonArray requests = serviceRequests("/checkwithidcard");
    QCOMPARE(requests.size(), 1);
    QVERIFY(requests[0]["body"].toString().contains("&id=123456789012345677&zp1=&zp2="));
}

void TestVerification::unusableCardPhotoIsSentEmpty_data()
{
    // clang-format off
    QTest::addColumn<QString>("photo"); // what lies as photo.bmp: nothing, a picture, a FIFO
    QTest::newRow("missing") << QString();
    QTest::newRow("picture over the bound") << QString("picture");
    QTest::newRow("FIFO") << QString("fifo");
    // clang-format on
}

// photo.bmp is the reader library's, so it is read like any picture from outside: a picture
// larger than the loader's bound is not decoded, and a FIFO is not opened (its read would block
// the window until someone writes to it).
void TestVerification::unusableCardPhotoIsSentEmpty()
{
    QFETCH(QString, photo);
    QVERIFY(QFile::remove("photo.bmp"));
    if (photo == "picture") {
        QImage tooWide(PictureLoader::maxSide + 1, 8, QImage::Format_Grayscale8);
        tooWide.fill(Qt::gray);
        QVERIFY(tooWide.save("photo.bmp", "PNG"));
    } else if (photo == "fifo") {
        QCOMPARE(QProcess::execute("mkfifo", { "photo.bmp" }), 0);
    }
    openWindow();
    readCard("张三", "123456789012345677");
    QCOMPARE(desk->label("label_result")->text(), passed); // the service compares the face alone
    QVERIFY(desk->label("label_zjzp")->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(!QFile::exists("zp1.jpg"));
    const QJsonArray requests = serviceRequests("/checkwithidcard");
    QCOMPARE(requests.size(), 1);
    QVERIFY(requests[0]["body"].toString().contains("&zp1=&zp2="));
}

void TestVerification::replyOfAnotherPathIsTakenAsAPass()
{
    TestHttpServer otherService;
    otherService.setDefaultReply(R"({"path":"/elsewhere","flag":0,"errCode":0,"data":"01XX"})");
    serverBaseUrl = otherService.baseUrl();
    openWindow();
    readCard("张三", "123456789012345677");
    QVERIFY(desk->label("label_result")->text().isEmpty()); // no verdict shown
    QCOMPARE(desk->label("label_name")->text(), QString("张三")); // not cleared: not an abort
    QVERIFY(panelTimer() != 0);
}

// A name from the card and a refusal from the service, both with markup and controls: the
// operator reads the characters, and sees neither a picture from a path they name nor a green
// "passed".
void TestVerification::outsideTextsAreShownAsPlainText()
{
    QImage green(40, 120, QImage::Format_RGB32);
    green.fill(Qt::green);
    QVERIFY(green.save("face.png"));
    const QString markup = R"(<img src="face.png"><b style="color:#0f0">认证通过</b>)";
    TestHttpServer outside; // passes the first, refuses the second
    outside.setDefaultReply(R"({"path":"/checkwithidcard","flag":0,"errCode":0,"data":"01XX"})");
    serverBaseUrl = outside.baseUrl();
    openWindow();
    readCard("张三" + QString(QChar(0x202E)) + markup + "\x1b", "123456789012345677");
    QLabel *name = desk->label("label_name");
    QCOMPARE(name->text(), "张三" + markup);
    const QImage shown = name->grab().toImage();
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor pixel = shown.pixelColor(x, y);
            QVERIFY2(pixel.green() < 200 || pixel.red() > 100, "green drawn in the name");
        }
    }

    outside.setDefaultReply(
        QJsonDocument(QJsonObject { { "path", "/checkwithidcard" }, { "flag", 0 }, { "errCode", 5 },
                          { "message", "\x1b[31m" + markup + QChar(0x202E) } })
            .toJson());
    readCard("张三", "123456789012345677");
    QCOMPARE(desk->answerer.take(), QStringList { "[31m" + markup });
}

void TestVerification::qrCustomerIsVerifiedWithTheServicePhoto()
{
    openWindow();
    const QJsonObject queued
        = service
              .admin("POST", "/dev/qrcustomer", "name=%E8%B5%B5%E5%85%AD&idcard=123456789012345677")
              .toObject();
    QVERIFY(queued["ok"].toBool());
    StdoutCapture output;
    desk->window->check_client();

    QTRY_COMPARE_WITH_TIMEOUT(desk->label("label_result")->text(), passed, 15000);
    QCOMPARE(desk->label("label_name")->text(), QString("赵六"));
    QVERIFY(!desk->label("label_zjzp")
                 ->pixmap(Qt::ReturnByValue)
                 .isNull()); // CR LF cleaned before decoding
    QVERIFY(!desk->label("label_xczp")->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(output.lines().contains("Identity=3"));
    const QJsonArray requests = serviceRequests("/updatecurrentphoto");
    QCOMPARE(requests.size(), 1);
    QVERIFY(requests[0]["body"].toString().startsWith("zp2="));
    QVERIFY(panelTimer() != 0);
    QTRY_VERIFY(!verificationBusy);
}

void TestVerification::abortedVerificationClearsThePanel_data()
{
    // clang-format off
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("service refuses") << "error" << QStringList{ "照片无效" } << QByteArray();
    QTest::newRow("reply not JSON") << "not json" << QStringList() << QByteArray("json parse error");
    QTest::newRow("upload cancelled after sending, records not to be had")
        << "cancel upload"
        << QStringList{ "客户 张三（身份证号 123456789012345677）的认证结果未知：认证服务暂时无法查询是否扣点。\n"
                        "请稍后在“记录查询”中查看，再决定是否重新认证。" }
        << QByteArray("verification reply lost, asking the record list for 123456789012345677");
    QTest::newRow("live capture cancelled") << "cancel capture" << QStringList() << QByteArray();
    QTest::newRow("camera does not start") << "no camera" << QStringList{ LiveDetectWidget::cameraFailureText() }
                                           << QByteArray("StartLive Fail");
    // clang-format on
}

void TestVerification::abortedVerificationClearsThePanel()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, line);
    TestHttpServer brokenService;
    brokenService.setDefaultReply("<html>502 Bad Gateway</html>");
    TestHttpServer silentService;
    silentService.setHolding(true);
    if (fault == "error")
        QVERIFY(service
                    .admin("POST", "/dev/force",
                        "errcode=5&message=%E7%85%A7%E7%89%87%E6%97%A0%E6%95%88")
                    .toObject()["ok"]
                    .toBool());
    else if (fault == "not json")
        serverBaseUrl = brokenService.baseUrl();
    else if (fault == "cancel upload")
        serverBaseUrl = silentService.baseUrl();
    else if (fault == "cancel capture")
        desk->configure("livesim/events", "1,2");
    else if (fault == "no camera")
        desk->configure("livesim/startvideo", 0);
    openWindow();
    if (fault == "cancel upload")
        onModal<QUploadDialog>(this, [&](QUploadDialog *dialog) {
            QTRY_COMPARE(silentService.count("/checkwithidcard"), 1);
            clickCancel(dialog);
        });
    if (fault == "cancel capture")
        onModal<QLiveDialog>(this, [](QLiveDialog *dialog) {
            QTimer::singleShot(200, dialog, [dialog] { clickCancel(dialog); });
        });

    StdoutCapture output;
    readCard("张三", "123456789012345677");
    QVERIFY2(panelIsEmpty(), "the panel keeps a part of the aborted verification");
    QVERIFY(!verificationBusy);
    QTEST(desk->answerer.take(), "boxes");
    if (!line.isEmpty())
        QVERIFY2(output.lines().contains(line), output.text().constData());
    QCOMPARE(panelTimer(), 0);
}

void TestVerification::cardDuringAVerificationIsDropped()
{
    openWindow();
    // A second card arrives from the reader thread while the first customer faces the camera.
    onModal<QLiveDialog>(this, [this](QLiveDialog *) {
        QMetaObject::invokeMethod(desk->window.get(), "update_info", Qt::QueuedConnection,
            Q_ARG(QString, "李四"), Q_ARG(QString, ""), Q_ARG(QString, ""), Q_ARG(QString, ""),
            Q_ARG(QString, "000000000000000001"), Q_ARG(QString, ""), Q_ARG(QString, ""),
            Q_ARG(QString, ""), Q_ARG(QString, ""), Q_ARG(QString, ""));
    });
    StdoutCapture output;
    readCard("张三", "123456789012345677");
    QTest::qWait(100);
    QCOMPARE(output.lines().count("Identity=1"), 1);
    QCOMPARE(desk->label("label_name")->text(), QString("张三"));
    QCOMPARE(serviceRequests("/checkwithidcard").size(), 1);

    // The next card after the verification is handled.
    readCard("李四", "000000000000000001");
    QCOMPARE(desk->label("label_name")->text(), QString("李四"));
    QCOMPARE(desk->label("label_result")->text(), passed);
    QCOMPARE(serviceRequests("/checkwithidcard").size(), 2);
}

void TestVerification::cancelledManualEntryLeavesAnEmptyPanel()
{
    openWindow();
    desk->label("label_name")->setText("earlier customer");
    StdoutCapture output;
    onModal<QHandleDialog>(this, [this](QHandleDialog *dialog) {
        readCard("张三", "123456789012345677"); // dropped: the manual entry is running
        QTest::mouseClick(dialog->findChild<QPushButton *>("pushButton_3"), Qt::LeftButton);
    });
    QTest::mouseClick(desk->window->findChild<QPushButton *>("pushButton_handle"), Qt::LeftButton);
    QVERIFY(panelIsEmpty());
    QVERIFY(!verificationBusy);
    QVERIFY(!output.text().contains("Identity="));
    QVERIFY(serviceRequests("/checkwithidcard").isEmpty());
}

void TestVerification::missingAgentIsReportedAndTheVerdictStays()
{
    modelPubwinConsole = 1; // and no agent started
    openWindow();
    StdoutCapture output;
    enterManually("张三", "123456789012345677");
    QCOMPARE(desk->answerer.take(), QStringList { "请检查计费系统是否正常运行" });
    QVERIFY(output.lines().contains("QCODE_DIALOG_AGENT is null"));
    QCOMPARE(desk->label("label_result")->text(), passed);
    QVERIFY(!desk->window->isMinimized());
}

void TestVerification::hungAgentDoesNotFreezeTheWindow()
{
    modelPubwinConsole = 1;
    QVERIFY(agent->start({ "--hang" }));
    openWindow();
    StdoutCapture output;
    int ticksDuringHandoff = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] {
        if (desk->window->isMinimized()) // minimized right before the record goes out
            ++ticksDuringHandoff;
    });
    ticker.start(50);
    readCard("张三", "123456789012345677");

    QVERIFY(agent->waitForRecords(1));
    QVERIFY2(ticksDuringHandoff > 0, "the window's event loop stood still while the agent hung");
    QVERIFY(output.lines().contains("agent did not answer in ms=5000"));
    // A record the agent never answered was not taken: the operator hears so, the verdict stays.
    QCOMPARE(desk->answerer.take(), QStringList { "请检查计费系统是否正常运行" });
    QCOMPARE(desk->label("label_result")->text(), passed);
    QVERIFY(!desk->window->isMinimized());
}

// An agent that accepts the connection and closes it at once took nothing: the same as none.
void TestVerification::agentClosingAtOnceIsNoHandoff()
{
    modelPubwinConsole = 1;
    QLocalServer closing; // in the agent's folder, as AgentProcess set TMPDIR
    QVERIFY(closing.listen("QCODE_DIALOG_AGENT"));
    connect(&closing, &QLocalServer::newConnection, [&] {
        while (QLocalSocket *peer = closing.nextPendingConnection()) {
            peer->close();
            peer->deleteLater();
        }
    });
    openWindow();
    StdoutCapture output;
    readCard("张三", "123456789012345677");
    QCOMPARE(desk->answerer.take(), QStringList { "请检查计费系统是否正常运行" });
    const QList<QByteArray> lines = output.lines();
    QVERIFY(lines.contains("agent closed the connection without an answer"));
    QVERIFY(lines.contains("QCODE_DIALOG_AGENT is null"));
    QCOMPARE(desk->label("label_result")->text(), passed);
    QCOMPARE(desk->label("label_name")->text(), QString("张三"));
    QVERIFY(!desk->window->isMinimized());
}

// A verification whose verdict never arrives is an unknown outcome: the client asks the record
// list and tells the operator, naming the customer, what the service's records say. Each row
// checks that against the records themselves.
void TestVerification::lostVerdictIsLookedUpInTheRecords_data()
{
    // clang-format off
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("idNumber");
    QTest::addColumn<int>("deductions"); // what the service recorded for the customer
    QTest::addColumn<QString>("told");
    const QString taken = "认证服务已受理这次认证";
    QTest::newRow("stalled service, transfer bound") << "stall" << "123456789012345677" << 1 << taken;
    QTest::newRow("reset mid-reply") << "reset" << "000000000000000001" << 1 << taken;
    QTest::newRow("cancelled after sending, charged") << "cancel charged" << "00000000000000001X" << 1 << taken;
    QTest::newRow("cancelled after sending, refused") << "cancel refused" << "11010519491231002X" << 0
                                                      << "认证服务没有这次认证的记录，未扣点";
    QTest::newRow("service gone for good") << "gone" << "110101199003077774" << 1 << "认证结果未知";
    // clang-format on
}

void TestVerification::lostVerdictIsLookedUpInTheRecords()
{
    QFETCH(QString, fault);
    QFETCH(QString, idNumber);
    // Whole seconds, as the record list takes them; earlier tests verified some of these ids.
    QTest::qWait(1000 - QTime::currentTime().msec());
    const QDateTime since = QDateTime::currentDateTime();
    DevService mortal; // the service that goes away for good
    DevService *records = &service;
    QByteArray recordsToken = token;
    std::unique_ptr<FaultyRelay> relay;
    if (fault == "stall") {
        QVERIFY(service.admin("POST", "/dev/stall", "seconds=4").toObject()["ok"].toBool());
        serviceRequest::setTransferTimeout(1000);
    } else if (fault == "reset") {
        relay = std::make_unique<FaultyRelay>(service.baseUrl(), "/checkwithidcard");
        serverBaseUrl = relay->baseUrl();
    } else {
        QVERIFY(service.admin("POST", "/dev/stall", "seconds=4").toObject()["ok"].toBool());
    }
    if (fault == "cancel refused")
        QVERIFY(
            service.admin("POST", "/dev/force", "errcode=5&message=x").toObject()["ok"].toBool());
    if (fault == "gone") {
        QVERIFY(mortal.start());
        recordsToken = mortal.activeToken(machine);
        netbarToken = recordsToken;
        serverBaseUrl = mortal.baseUrl();
        QVERIFY(mortal.admin("POST", "/dev/stall", "seconds=30").toObject()["ok"].toBool());
        records = &mortal;
    }
    const int holdsBefore
        = records->output().count("stall: holding the answer to /checkwithidcard");
    openWindow();
    if (fault.startsWith("cancel") || fault == "gone")
        onModal<QUploadDialog>(this, [&](QUploadDialog *dialog) {
            // The service has done its part (charged or refused) and holds its answer.
            QTRY_COMPARE_WITH_TIMEOUT(
                records->output().count("stall: holding the answer to /checkwithidcard"),
                holdsBefore + 1, 10000);
            QCOMPARE(deductionsFor(*records, recordsToken, idNumber, since),
                fault == "cancel refused" ? 0 : 1);
            if (fault == "gone")
                ::kill(pid_t(mortal.processId()), SIGKILL);
            else
                clickCancel(dialog);
        });

    // The window goes on painting while the record list is asked, and a second customer's card
    // meanwhile is dropped: one verification at a time.
    int ticks = 0; // while the waiting dialog shows
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (!qobject_cast<QUploadDialog *>(QApplication::activeModalWidget()))
            return;
        if (++ticks == 1)
            readCard("李四", "123456789012345677");
    });
    ticker.start(50);
    StdoutCapture output;
    readCard("张三", idNumber);
    ticker.stop();
    if (fault == "stall") // a second's wait for the answer, at least
        QVERIFY2(ticks > 5, "the event loop stood still");
    QCOMPARE(output.lines().count("Identity=1"), 1);
    const QStringList boxes = desk->answerer.take();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].startsWith("客户 张三（身份证号 " + idNumber + "）"), qPrintable(boxes[0]));
    QFETCH(QString, told);
    QVERIFY2(boxes[0].contains(told), qPrintable(boxes[0]));
    QVERIFY(output.text().contains(
        "verification reply lost, asking the record list for " + idNumber.toUtf8()));
    QVERIFY(panelIsEmpty());
    QVERIFY(!verificationBusy);
    if (fault != "gone")
        QTEST(deductionsFor(service, token, idNumber, since), "deductions");
    if (relay)
        QCOMPARE(relay->resets(), 1);
}

QTEST_MAIN(TestVerification)
#include "tst_verification.moc"
