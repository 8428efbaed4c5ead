/*
 * Opens the recharge and the app download dialog with prepared links and checks title, caption and
 * QR picture. The dialogs take their link from process-wide values and render it while being
 * constructed, so each row stores its values first, then builds the dialog, and lets the event
 * loop deliver the picture before looking at the label. init resets those values, so no row
 * inherits a link or an account from the one before.
 */
#include "core/ProcessValues.h"
#include "dialogs/AppDownloadDlg.h"
#include "dialogs/QRechargeDialog.h"
#include "tests/support/QrDecoder.h"
#include "tests/support/StdoutCapture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

const QString payment = "http://pay.example.test";
const QString appLink = "http://127.0.0.1:2777/file/app2/GetAppDownloadLink.html";

std::unique_ptr<QDialog> makeDialog(const QString &kind)
{
    // Every kind other than "recharge" gives the app download dialog.
    if (kind == "recharge")
        return std::make_unique<QRechargeDialog>(nullptr);
    return std::make_unique<AppDownloadDlg>(nullptr);
}

// Starts at 60 characters and grows by 16 until it reaches 1500, which takes 90 rounds. That stays
// under the 1663 bytes a version 40 code holds at level Q.
QString longLink()
{
    QString link = appLink + "?ref=";
    while (link.size() < 1500)
        link += "0123456789abcdef";
    return link;
}

} // namespace

// The recharge and app download dialogs: one shared form, a link rendered into its QR area.
class TestQrDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showTheirLink_data();
    void showTheirLink();
};

void TestQrDialogs::init()
{
    paymentPageUrl = payment.toUtf8();
    netbarAccount.clear();
    netbarAppLink.clear();
}

void TestQrDialogs::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestQrDialogs::showTheirLink_data()
{
    // clang-format off
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown"); // what the code reads; empty for no code at all
    QTest::addColumn<bool>("decodable"); // dense codes do not decode at this size

    QTest::newRow("recharge, account 1234")
            << "recharge" << QByteArray("1234") << QByteArray() << "QRechargeDialog"
            << "微信扫码支付" << payment + "/pay/money.html?barid=1234" << true;
    // The account must arrive as one parameter value, so & becomes %26, = becomes %3D and #
    // becomes %23; unescaped, the # would cut the rest off as a fragment.
    QTest::newRow("recharge, account that would add parameters")
            << "recharge" << QByteArray("a&b=c#d") << QByteArray() << "QRechargeDialog"
            << "微信扫码支付" << payment + "/pay/money.html?barid=a%26b%3Dc%23d" << true;
    QTest::newRow("app download link")
            << "app" << QByteArray() << appLink.toUtf8() << "AppDownloadDlg" << "APP下载二维码"
            << appLink << true;
    // An app link goes into the code as its UTF-8 bytes, without percent-encoding.
    QTest::newRow("app download, Chinese link")
            << "app" << QByteArray() << QByteArray("http://例子.cn/下载") << "AppDownloadDlg"
            << "APP下载二维码" << "http://例子.cn/下载" << true;
    QTest::newRow("app download, long link")
            << "app" << QByteArray() << longLink().toUtf8() << "AppDownloadDlg"
            << "APP下载二维码" << longLink() << false;
    QTest::newRow("app download, no link")
            << "app" << QByteArray() << QByteArray() << "AppDownloadDlg" << "APP下载二维码"
            << QString() << false;
    // clang-format on
}

void TestQrDialogs::showTheirLink()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, account);
    QFETCH(QByteArray, link);
    QFETCH(QString, title);
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    QFETCH(bool, decodable);

    netbarAccount = account;
    netbarAppLink = link;
    // Has to start before the dialog is made, since the rendering thread's line is printed during
    // construction.
    StdoutCapture out;
    const std::unique_ptr<QDialog> dialog = makeDialog(kind);
    // Counted before the dialog opens, which shows that the constructor alone starts and finishes
    // the rendering.
    const int threads = out.lines().count("qrcode thread finish");
    dialog->open();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // The finished picture reaches the label as a queued event.
    QCoreApplication::processEvents();

    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->findChild<QLabel *>("label")->text(), caption);
    auto *label = dialog->findChild<QLabel *>("label_qrcode");
    const QImage picture = label->pixmap(Qt::ReturnByValue).toImage();
    if (shown.isEmpty()) {
        QCOMPARE(threads, 0);
        QVERIFY(picture.isNull());
    } else {
        QCOMPARE(threads, 1);
        // The label is 8 pixels larger than the picture each way, so centring leaves 4 rows free
        // above it; hence the rows 3 and 4 checked below.
        QCOMPARE(picture.size(), QSize(261, 241));
        if (decodable)
            QCOMPARE(QString::fromUtf8(decodeQr(picture)), shown);
        // From the label's left edge, centred in its height: the finder's corner is at (0, 4).
        const QImage drawn = label->grab().toImage();
        QCOMPARE(drawn.pixel(0, 4), qRgb(0, 0, 0));
        QVERIFY(drawn.pixel(0, 3) != qRgb(0, 0, 0));
    }

    QTest::mouseClick(dialog->findChild<QPushButton *>("pushButton_cancel"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
}

QTEST_MAIN(TestQrDialogs)
#include "tst_qrdialogs.moc"
