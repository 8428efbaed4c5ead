/*
 * Clicks each command button of a real Veskar window and checks which modal dialog came up. A
 * click does not return until the dialog closes, so a timer started beforehand works inside the
 * dialog's event loop, notes the class name and closes it. init() builds a new window for each
 * data row, and cleanup() destroys it.
 */
#include "core/ProcessValues.h"
#include "mainwindow/Veskar.h"
#include "tests/support/TestHttpServer.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const char machine[] = "0123456789ABCDEF0123456789ABCDEF";

} // namespace

// The main window's command buttons each run their dialog modally and get control back when
// the operator closes it.
class TestCommandButtons : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void buttonRunsItsDialog_data();
    void buttonRunsItsDialog();

private:
    std::unique_ptr<Veskar> window;
};

void TestCommandButtons::init()
{
    // Set before the window is built, so that it never starts with an address left over from
    // elsewhere. The address is on the loopback interface, so requests sent to it stay on this
    // machine.
    serverBaseUrl = "http://127.0.0.1:" + QByteArray::number(TestHttpServer::closedPort());
    netbarAccount.clear();
    netbarAppLink.clear();
    window = std::make_unique<Veskar>(machine, nullptr);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestCommandButtons::cleanup()
{
    // The window is a top-level widget itself, so it has to go before the wait below can succeed.
    window.reset();
    netbarAccount.clear();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestCommandButtons::buttonRunsItsDialog_data()
{
    // clang-format off
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<QString>("dialog"); // class of the modal dialog; empty for none
    QTest::addColumn<QString>("closeButton");

    QTest::newRow("record") << "pushButton_record" << QByteArray() << "QRecordDialog"
                            << "pushButton_closel";
    QTest::newRow("recharge with an account") << "pushButton_recharge" << QByteArray("1234")
                                              << "QRechargeDialog" << "pushButton_cancel";
    // Without an account the recharge button must open nothing, so the expected class name stays
    // empty.
    QTest::newRow("recharge before the account is known")
            << "pushButton_recharge" << QByteArray() << QString() << QString();
    QTest::newRow("app download") << "pushButton_2" << QByteArray() << "AppDownloadDlg"
                                  << "pushButton_cancel";
    QTest::newRow("about") << "pushButton_3" << QByteArray() << "QAboutDialog"
                           << "pushButton_cancel";
    // clang-format on
}

void TestCommandButtons::buttonRunsItsDialog()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, account);
    QFETCH(QString, dialog);
    QFETCH(QString, closeButton);

    netbarAccount = account;
    // Plays the operator inside the dialog's own event loop: note what opened, close it there.
    QStringList opened;
    QTimer operatorAtTheDesk;
    connect(&operatorAtTheDesk, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // The timer may fire before the dialog is on screen; the next tick, 20 ms later, tries
        // again.
        if (!modal || !modal->isVisible())
            return;
        opened << modal->metaObject()->className();
        // If the named button is not found, closing the dialog directly still lets exec() return,
        // so a wrong name does not hang the test.
        auto *close = modal->findChild<QPushButton *>(closeButton);
        if (close)
            QTest::mouseClick(close, Qt::LeftButton);
        else
            modal->close();
    });
    operatorAtTheDesk.start(20);

    // Returns only when the dialog's exec() has.
    QTest::mouseClick(window->findChild<QPushButton *>(button), Qt::LeftButton);
    // The list must match as a whole, so a second dialog opened by the same click, or a dialog in
    // the row that expects none, fails here.
    QCOMPARE(opened, dialog.isEmpty() ? QStringList() : QStringList { dialog });
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestCommandButtons)
#include "tst_commandbuttons.moc"
