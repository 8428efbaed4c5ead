#include "core/ProcessValues.h"
#include "mainwindow/Veskar.h"
#include "tests/support/Desk.h"
#include "tests/support/TestHttpServer.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTextBrowser>
#include <QTimerEvent>
#include <QtTest>

namespace {
const char machine[] = "0123456789ABCDEF0123456789ABCDEF";

// Sends a mouse event at a screen position to the widget under the pointer; Qt hands what it
// ignores to its parents, as it does for a real click.
void sendMouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, QPoint global)
{
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, target->mapFromGlobal(global), global,
        type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}
} // namespace

class TestVeskar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTheStoredTitle_data();
    void showsTheStoredTitle();
    void dragsOnlyByTheHeaderWithTheLeftButton_data();
    void dragsOnlyByTheHeaderWithTheLeftButton();
    void closeButtonClosesTheWindow();
    void preloadedPicturesAreThoseOfTheStyleSheets();
    void textBrowserComesAfterTheFirstPaint();
    void foreignTimerDoesNotClearThePanel();
    void cardReadClearsThePanelUnlessAVerificationRuns();
    void loginAgainForgetsTheTokenAndCloses();

private:
    void fillPanel();

    std::unique_ptr<Desk> desk;
};

// Without a service: the tests feed the window themselves.
void TestVeskar::init()
{
    desk = std::make_unique<Desk>(machine, QByteArray(), QByteArray());
    QVERIFY(desk->openWindow());
    desk->window->move(100, 100);
}

void TestVeskar::cleanup()
{
    desk.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

// main() decodes Veskar::pictures() before the window exists; a picture the form names but the
// list lacks would be decoded on the way to the first paint.
void TestVeskar::preloadedPicturesAreThoseOfTheStyleSheets()
{
    QStringList named;
    const QRegularExpression url(QStringLiteral("url\\(([^)]+)\\)"));
    QList<QWidget *> widgets = desk->window->findChildren<QWidget *>();
    widgets << desk->window.get();
    for (const QWidget *widget : widgets) {
        auto match = url.globalMatch(widget->styleSheet());
        while (match.hasNext())
            named << match.next().captured(1);
    }
    named.removeDuplicates();
    named.sort();
    QStringList listed = Veskar::pictures();
    listed.sort();
    QCOMPARE(listed, named);
}

// The header's text browser, empty and transparent, is left out of the first paint: it is in
// place once the window has been painted.
void TestVeskar::textBrowserComesAfterTheFirstPaint()
{
    QTRY_VERIFY(desk->window->findChild<QTextBrowser *>("textBrowser")->isVisible());
}

void TestVeskar::fillPanel()
{
    for (const char *name :
        { "label_zjzp", "label_xczp", "label_name", "label_id", "label_result" })
        desk->label(name)->setText("x");
    desk->label("label_money")->setText("57");
}

void TestVeskar::showsTheStoredTitle_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("title");
    QTest::newRow("Chinese title") << QByteArray("维斯卡实名辅助客户端");
    QTest::newRow("empty title") << QByteArray();
    // clang-format on
}

void TestVeskar::showsTheStoredTitle()
{
    QFETCH(QByteArray, title);
    netbarTitle = title;
    Veskar other(machine, nullptr);
    QCOMPARE(other.findChild<QLabel *>("label_client_title")->text(), QString::fromUtf8(title));
}

void TestVeskar::dragsOnlyByTheHeaderWithTheLeftButton_data()
{
    // clang-format off
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("moved");
    QTest::newRow("left on the header") << "label_title" << int(Qt::LeftButton) << QPoint(30, 20);
    QTest::newRow("left on the logo in the header") << "label_2" << int(Qt::LeftButton) << QPoint(30, 20);
    QTest::newRow("right on the header") << "label_title" << int(Qt::RightButton) << QPoint();
    QTest::newRow("left on the QR code") << "label_qrcode" << int(Qt::LeftButton) << QPoint();
    // clang-format on
}

void TestVeskar::dragsOnlyByTheHeaderWithTheLeftButton()
{
    QFETCH(QString, target);
    QFETCH(int, button);
    auto *widget = desk->window->findChild<QWidget *>(target);
    const QPoint start = desk->window->pos();
    const QPoint grip = widget->mapToGlobal(QPoint(10, 10));
    sendMouse(widget, QEvent::MouseButtonPress, Qt::MouseButton(button), grip);
    sendMouse(widget, QEvent::MouseMove, Qt::MouseButton(button), grip + QPoint(15, 10));
    sendMouse(widget, QEvent::MouseMove, Qt::MouseButton(button), grip + QPoint(30, 20));
    sendMouse(widget, QEvent::MouseButtonRelease, Qt::MouseButton(button), grip + QPoint(30, 20));
    QTEST(desk->window->pos() - start, "moved");

    // After the release further moves leave the window where it is.
    const QPoint released = desk->window->pos();
    sendMouse(widget, QEvent::MouseMove, Qt::NoButton, grip + QPoint(70, 30));
    QCOMPARE(desk->window->pos(), released);
}

void TestVeskar::closeButtonClosesTheWindow()
{
    QTest::mouseClick(desk->window->findChild<QPushButton *>("pushButton_6"), Qt::LeftButton);
    QVERIFY(!desk->window->isVisible());
}

void TestVeskar::foreignTimerDoesNotClearThePanel()
{
    fillPanel();
    const int other = desk->window->startTimer(10000);
    QTimerEvent event(other);
    QApplication::sendEvent(desk->window.get(), &event);
    QCOMPARE(desk->label("label_name")->text(), QString("x"));
    desk->window->killTimer(other);
}

void TestVeskar::cardReadClearsThePanelUnlessAVerificationRuns()
{
    const QStringList card = { "张三", "男", "汉", "19900101", "11010519491231002X", "北京市",
        "公安局", "20200101", "20400101", "" };
    auto read = [&] {
        desk->window->update_info(card[0], card[1], card[2], card[3], card[4], card[5], card[6],
            card[7], card[8], card[9]);
    };

    fillPanel();
    verificationBusy = true;
    read();
    QCOMPARE(desk->label("label_name")->text(), QString("x"));
    QVERIFY(verificationBusy);

    // Nothing answers at the service address: the operator is told nothing was sent or charged.
    verificationBusy = false;
    serverBaseUrl = "http://127.0.0.1:" + QByteArray::number(TestHttpServer::closedPort());
    read();
    QCOMPARE(desk->answerer.take(),
        QStringList { "无法连接认证服务，本次认证没有送出，未扣点。\n请检查网络后重新认证。" });
    for (const char *name :
        { "label_zjzp", "label_xczp", "label_name", "label_id", "label_result" })
        QVERIFY2(desk->label(name)->text().isEmpty(), name);
    QCOMPARE(desk->label("label_money")->text(), QString("57"));
    QVERIFY(!verificationBusy);
}

// "重新登录" in the window's context menu: the stored token goes (the title stays), the window
// closes, and start-up is told to run the login again.
void TestVeskar::loginAgainForgetsTheTokenAndCloses()
{
    {
        QSettings user("user.ini", QSettings::IniFormat);
        user.setValue("netbar/token", "vskp1:stored");
        user.setValue("netbar/title", "维斯卡实名辅助客户端");
    }
    netbarToken = "stored";
    QCOMPARE(desk->window->contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction *entry = nullptr;
    for (QAction *action : desk->window->actions())
        if (action->text() == "重新登录")
            entry = action;
    QVERIFY(entry);
    QVERIFY(!desk->window->wantsLoginAgain());
    entry->trigger();
    QVERIFY(desk->window->wantsLoginAgain());
    QVERIFY(!desk->window->isVisible());
    QVERIFY(netbarToken.isEmpty());
    QSettings user("user.ini", QSettings::IniFormat);
    QVERIFY(!user.contains("netbar/token"));
    QCOMPARE(user.value("netbar/title").toString(), QString("维斯卡实名辅助客户端"));
}

QTEST_MAIN(TestVeskar)
#include "tst_veskar.moc"
