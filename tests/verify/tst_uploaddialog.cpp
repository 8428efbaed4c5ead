/*
 * Points the global serverBaseUrl at a local TestHttpServer, hands QUploadDialog its fields
 * through upload(), and lets exec() run the event loop until the dialog ends. The server's record
 * of requests and the dialog's public members are then compared. The server has to exist and its
 * address be set before upload() is called. What must happen while exec() blocks, such as a click
 * on cancel, is arranged beforehand with onModal() or a timer.
 */
#include "core/ProcessValues.h"
#include "tests/support/OperatorInput.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TestHttpServer.h"
#include "verify/DeductionLookup.h"
#include "verify/QUploadDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const char machine[] = "0123456789ABCDEF0123456789ABCDEF";
const QByteArray passReply = R"({"path":"/checkwithhandle","flag":0,"errCode":0,"data":"X0XX"})";

void clickCancel(QUploadDialog *dialog)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>("pushButton_cancel"), Qt::LeftButton);
}

} // namespace

// The upload dialog's requests as a real HTTP server receives them, byte for byte, and the
// dialog's life around them.
class TestUploadDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void requestBodies_data();
    void requestBodies();
    void replyTextIsKeptAndLogged();
    void cancelInFlightDropsTheLateReply();
    void unknownTypeSendsNothing();
};

void TestUploadDialog::init()
{
    // A global that requestBodies() overwrites with its row's token, so it is set again before
    // each test.
    netbarToken = "tok";
    DeductionLookup::setSchedule({ { 50 }, 500, 2000 }); // a silent service is given up soon
}

void TestUploadDialog::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestUploadDialog::requestBodies_data()
{
    // clang-format off
    QTest::addColumn<int>("type");
    // Read by position, so each row has all five. Texts such as "not sent" stand where the type
    // leaves a field out, and would show up in the body if it did not.
    QTest::addColumn<QStringList>("fields"); // name, id, card photo, live photo, checksum
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");

    // The machine code closes the body for all three types.
    const QByteArray tail = QByteArray("&machine=") + machine;
    // 张 is E5 BC A0 in UTF-8. The + of a photo has to become %2B, since a form decoder reads a
    // bare + as a space.
    QTest::newRow("card: Chinese name, + / = in both photos")
        << 1 << QStringList{ "张", "11010519491231002X", "ab+/cd==", "Zz+/9=", "unused" } << QByteArray("tok")
        << QByteArray("/checkwithidcard")
        << "&name=%E5%BC%A0&id=11010519491231002X&zp1=ab%2B%2Fcd%3D%3D&zp2=Zz%2B%2F9%3D&token=tok" + tail;
    // An empty card photo still sends its zp1 field, while the manual type below has no such field
    // at all.
    QTest::newRow("card without a card photo")
        << 1 << QStringList{ "张三", "123456789012345677", "", "QQ==", "" } << QByteArray("tok")
        << QByteArray("/checkwithidcard")
        << "&name=%E5%BC%A0%E4%B8%89&id=123456789012345677&zp1=&zp2=QQ%3D%3D&token=tok" + tail;
    // The space in the name goes out as %20, not as +.
    QTest::newRow("manual: no card photo, empty token")
        << 2 << QStringList{ "李 四", "00000000000000001X", "not sent", "a+b", "" } << QByteArray()
        << QByteArray("/checkwithhandle")
        << "&name=%E6%9D%8E%20%E5%9B%9B&id=00000000000000001X&zp2=a%2Bb&token=" + tail;
    // This body starts without the & that opens the other two types' bodies.
    QTest::newRow("photo update: zp2 first, empty checksum, token encoded")
        << 3 << QStringList{ "not sent", "not sent", "not sent", "/9j/4A==", "" } << QByteArray("a+b/c")
        << QByteArray("/updatecurrentphoto")
        << "zp2=%2F9j%2F4A%3D%3D&token=a%2Bb%2Fc&checkSum=" + tail;
    // The characters - . _ ~ stay as they are, while space, & and = are encoded so that they
    // cannot split the field.
    QTest::newRow("photo update with a checksum")
        << 3 << QStringList{ "", "", "", "QQ==", "c1-._~ &=" } << QByteArray("tok")
        << QByteArray("/updatecurrentphoto") << "zp2=QQ%3D%3D&token=tok&checkSum=c1-._~%20%26%3D" + tail;
    // clang-format on
}

void TestUploadDialog::requestBodies()
{
    QFETCH(int, type);
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, path);
    TestHttpServer server;
    serverBaseUrl = server.baseUrl();
    netbarToken = token;

    QUploadDialog dialog(machine, nullptr);
    // The vector is a temporary that dies at the end of this statement, so upload() must not keep
    // the pointer.
    dialog.upload(type, fields.toVector().constData());
    // With the dialog as context, the timer dies with it and cannot fire on a destroyed dialog.
    QTimer::singleShot(10000, &dialog, &QDialog::reject); // never hang the suite
    dialog.exec();

    // Exactly one also rules out a query for records after the upload, and first() below needs an
    // entry.
    QCOMPARE(server.requests().size(), 1);
    const RecordedRequest &request = server.requests().first();
    QCOMPARE(request.method, QByteArray("PUT"));
    QCOMPARE(request.target, path);
    QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QTEST(request.body, "body");
}

void TestUploadDialog::replyTextIsKeptAndLogged()
{
    TestHttpServer server;
    serverBaseUrl = server.baseUrl();
    const QByteArray replyBody
        = R"({"path":"/checkwithhandle","flag":0,"errCode":0,"data":"X0XX","message":"通过"})";
    server.queueReply("/checkwithhandle", replyBody);
    const QVector<QString> fields { "张三", "123456789012345677", "", "QQ==", "" };

    // Started before the dialog exists, so that nothing it prints is missed.
    StdoutCapture output;
    QUploadDialog dialog(machine, nullptr);
    dialog.upload(2, fields.constData());
    QTimer::singleShot(10000, &dialog, &QDialog::reject);
    dialog.exec();
    QCOMPARE(dialog.replyText, QString::fromUtf8(replyBody));
    QVERIFY(!dialog.isVisible());
    const QList<QByteArray> lines = output.lines();
    QVERIFY(lines.contains("QUploadDialog-name=张三"));
    QVERIFY(lines.contains("webContent=" + replyBody));
}

void TestUploadDialog::cancelInFlightDropsTheLateReply()
{
    TestHttpServer server;
    // Keeps the request unanswered until answerHeld(), which leaves the upload under way when
    // cancel is clicked.
    server.setHolding(true);
    serverBaseUrl = server.baseUrl();
    const QVector<QString> fields { "张三", "123456789012345677", "", "QQ==", "" };
    auto dialog = std::make_unique<QUploadDialog>(machine, nullptr);
    dialog->upload(2, fields.constData());
    // Registered before exec(), which does not return until the dialog ends.
    onModal<QUploadDialog>(this, [&](QUploadDialog *shown) {
        QTRY_COMPARE(server.count("/checkwithhandle"), 1); // the whole request is out
        clickCancel(shown);
    });
    QTimer::singleShot(10000, dialog.get(), &QDialog::reject);
    dialog->exec();
    QVERIFY(dialog->replyText.isEmpty());
    // Cancelled under way: the service may have it, and its records could not be had.
    QCOMPARE(dialog->ending, QUploadDialog::Ending::Unknown);
    QCOMPARE(dialog->lookup.finding, DeductionLookup::Finding::Unavailable);
    // Counted under the short schedule from init(); a change there may change this number.
    QCOMPARE(server.count("/clientrecord"), 2);

    // The cancel gave the request up: the service's answer after all has no taker.
    QVERIFY(!server.heldOpen(0));
    // Captures from after the cancel only, so a webContent line in it could come from nothing but
    // the late answer.
    StdoutCapture output;
    server.answerHeld(0, passReply);
    // Runs the event loop for a moment, so that an answer still listened for would arrive before
    // the checks.
    QTest::qWait(100);
    QVERIFY(dialog->replyText.isEmpty());
    QCOMPARE(dialog->ending, QUploadDialog::Ending::Unknown);
    QVERIFY2(!output.text().contains("webContent="), output.text().constData());
}

void TestUploadDialog::unknownTypeSendsNothing()
{
    TestHttpServer server;
    serverBaseUrl = server.baseUrl();
    const QVector<QString> fields { "张三", "123456789012345677", "", "QQ==", "" };
    QUploadDialog dialog(machine, nullptr);
    // The types in use are 1 to 3. With no request there is no reply to end the dialog, so the
    // click on cancel has to.
    dialog.upload(4, fields.constData());
    onModal<QUploadDialog>(this, clickCancel);
    dialog.exec();
    QVERIFY(dialog.replyText.isEmpty());
    // Cancelled and not Unknown: nothing went out, so the service cannot have it and no records
    // are asked for either.
    QCOMPARE(dialog.ending, QUploadDialog::Ending::Cancelled);
    QCOMPARE(server.requests().size(), 0);
}

QTEST_MAIN(TestUploadDialog)
#include "tst_uploaddialog.moc"
