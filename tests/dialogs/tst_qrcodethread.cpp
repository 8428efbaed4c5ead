#include "dialogs/QRcodeThread.h"
#include "tests/support/QrDecoder.h"
#include "tests/support/StdoutCapture.h"

#include <QImage>
#include <QtTest>

namespace {

// 8-bit capacity of a version 40 symbol at level Q.
constexpr int version40QBytes = 1663;

QString linkOfLength(int length)
{
    QString link = QStringLiteral("https://pay.example.com/app/download?barid=netbar&ref=");
    while (link.size() < length)
        link += QStringLiteral("qrcodeLink");
    return link.left(length);
}

// Black pixels from the top left corner along the first row (or column): the finder pattern,
// 7 modules long, so it tells the module size in that direction.
int finderRun(const QImage &image, bool alongRow)
{
    const int limit = alongRow ? image.width() : image.height();
    int run = 0;
    while (run < limit && image.pixel(alongRow ? run : 0, alongRow ? 0 : run) == qRgb(0, 0, 0))
        ++run;
    return run;
}

} // namespace

class TestQRcodeThread : public QObject
{
    Q_OBJECT

public slots:
    void set_qr_image(const QImage &image) { received.append(image); }

private slots:
    void init() { received.clear(); }
    void picturesDecodeToTheirText_data();
    void picturesDecodeToTheirText();
    void shortTextUsesVersionTwo();
    void modulesFollowThePictureShape();
    void emptyTextGivesNothing();
    void textBeyondCapacityGivesOneLineAndNoPicture();
    void linesOfOneRender();

private:
    // Renders as the windows do, for a label 8 pixels larger than the picture: a local thread,
    // auto connection, left to the destructor, then the queued picture delivered by the event
    // loop.
    void render(const QString &text, int width, int height);

    QList<QImage> received;
};

void TestQRcodeThread::render(const QString &text, int width, int height)
{
    QLabel label;
    label.resize(width + 8, height + 8);
    renderQrCode(text, label, this);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void TestQRcodeThread::picturesDecodeToTheirText_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    const QString account = QStringLiteral("VSK20261221,netbar01-9f3c2a");
    QTest::newRow("main window 164x164") << account << 164 << 164;
    QTest::newRow("dialog 261x241") << account << 261 << 241;
    QTest::newRow("Chinese 164x164") << QStringLiteral("网吧开户,星河网咖-实名认证") << 164 << 164;
    QTest::newRow("Chinese 261x241") << QStringLiteral("下载：https://例子.cn/app") << 261 << 241;
    QTest::newRow("link in a dialog")
            << QStringLiteral("http://127.0.0.1/pay/index.html?barid=demo") << 261 << 241;
    QTest::newRow("link near version 40 capacity")
            << linkOfLength(version40QBytes - 10) << 177 * 4 << 177 * 4;
    // clang-format on
}

void TestQRcodeThread::picturesDecodeToTheirText()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, height);

    render(text, width, height);

    QCOMPARE(received.size(), 1);
    const QImage &image = received.first();
    QCOMPARE(image.size(), QSize(width, height));
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QCOMPARE(decodeQr(image), text.toUtf8());
}

void TestQRcodeThread::shortTextUsesVersionTwo()
{
    // "A1" fits version 1 (21 modules); the picture must still carry 25.
    render(QStringLiteral("A1"), 250, 250);
    QCOMPARE(received.size(), 1);
    QCOMPARE(finderRun(received.first(), true), 7 * 250 / 25);
    QCOMPARE(decodeQr(received.first()), QByteArray("A1"));

    received.clear();
    render(linkOfLength(version40QBytes - 10), 177 * 2, 177 * 2);
    QCOMPARE(finderRun(received.first(), true), 7 * 2);
}

void TestQRcodeThread::modulesFollowThePictureShape()
{
    render(QStringLiteral("A1"), 261, 241);
    QCOMPARE(received.size(), 1);
    const QImage &image = received.first();
    // 25 modules over 261 x 241 pixels: 10.44 wide, 9.64 tall, not rounded to whole pixels.
    QVERIFY2(qAbs(finderRun(image, true) - 7 * 261.0 / 25) <= 1, "finder width");
    QVERIFY2(qAbs(finderRun(image, false) - 7 * 241.0 / 25) <= 1, "finder height");
    // No quiet zone: the three finder patterns reach the left, top, right and bottom edges.
    QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(260, 0), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(0, 240), qRgb(0, 0, 0));
    // The separator beside the finder is light and painted opaque white.
    QCOMPARE(image.pixel(finderRun(image, true) + 2, 0), qRgb(255, 255, 255));
}

void TestQRcodeThread::emptyTextGivesNothing()
{
    StdoutCapture out;
    render(QString(), 164, 164);
    QVERIFY(received.isEmpty());
    QCOMPARE(out.lines(), QList<QByteArray> { "qrcode thread finish" });
}

void TestQRcodeThread::textBeyondCapacityGivesOneLineAndNoPicture()
{
    StdoutCapture out;
    const QString tooLong = linkOfLength(version40QBytes + 200);
    render(tooLong, 164, 164);
    QVERIFY(received.isEmpty());
    const QList<QByteArray> expected {
        "qrcode encode failed, bytes=" + QByteArray::number(tooLong.size()), "qrcode thread finish"
    };
    QCOMPARE(out.lines(), expected);
}

void TestQRcodeThread::linesOfOneRender()
{
    StdoutCapture out;
    render(QStringLiteral("VSK,demo-1"), 261, 241);
    QCOMPARE(received.size(), 1);
    // The destructor's line comes once, after the worker's.
    const QList<QByteArray> expected { "temp_width=261;temp_height=241", "qrcode thread finish" };
    QCOMPARE(out.lines(), expected);
}

QTEST_MAIN(TestQRcodeThread)
#include "tst_qrcodethread.moc"
