/*
 * Runs the record dialog and two dialogs of the main window against a live development service, so
 * that what they show comes from requests really answered. initTestCase starts the service once
 * and puts its address and an active token into process-wide values, which the requests of all
 * tests then use. The record tests search the hours around now, one of them after making
 * verifications through verify, while the main window test reads each dialog from inside its event
 * loop with openAndLook. After each test, cleanup insists that no window and no unchecked message
 * box is left behind.
 */
#include "core/ProcessValues.h"
#include "dialogs/QRecordDialog.h"
#include "mainwindow/Veskar.h"
#include "service/Endpoints.h"
#include "service/ServiceRequest.h"
#include "tests/support/DevService.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/QrDecoder.h"

#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// The active token is asked for under this machine code, so requests carrying both belong
// together.
const char machine[] = "0123456789ABCDEF0123456789ABCDEF";
const char otherMachine[] = "FEDCBA9876543210FEDCBA9876543210";

// The part of a verification that differs from one call to the next; photo, token and machine code
// are the same for all.
struct Verification
{
    QString name;
    QString id;
};

// Presses a button of the window and, inside the dialog's own event loop, hands the dialog to
// `look` before closing it with `closeButton`. False when no dialog opened.
bool openAndLook(Veskar &window, const char *button, const char *closeButton,
    const std::function<void(QWidget *)> &look)
{
    bool seen = false;
    // Declared after `seen`, so it is destroyed first and its callback cannot run once the
    // variables captured by reference are gone.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || seen)
            return;
        // Set before processEvents below, which can fire the timer again while this callback is
        // still running; the nested call then returns at the check above instead of looking twice.
        seen = true;
        QCoreApplication::processEvents(); // the queued QR picture
        look(modal);
        QTest::mouseClick(modal->findChild<QPushButton *>(closeButton), Qt::LeftButton);
    });
    poll.start(20);
    // When the button opens a modal dialog, this click returns only after the dialog has closed,
    // and the timer does its work meanwhile. When nothing opens, it returns at once, the timer has
    // had no event loop to fire in, and `seen` is still false.
    QTest::mouseClick(window.findChild<QPushButton *>(button), Qt::LeftButton);
    return seen;
}

} // namespace

// The dialogs against the development service: the record dialog after verifications the
// service really made and charged for, the others with what the main window learnt from it.
class TestDialogsWithDevService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void listsTheVerificationsMade();
    void refusalShowsTheServiceMessage();
    void mainWindowDialogsShowWhatTheServiceSent();

private:
    QJsonObject verify(const Verification &person);
    void searchLastHour(QRecordDialog &dialog);
    QStringList shownRows(const QRecordDialog &dialog) const;

    DevService service;
    QByteArray photo;
    ModalAnswerer answerer;
};

// The service has to be up before its address and token can be asked for. A failed check here
// makes QtTest skip the test functions, so none of them runs without a token or a photo.
void TestDialogsWithDevService::initTestCase()
{
    QVERIFY(service.start());
    serverBaseUrl = service.baseUrl();
    netbarToken = service.activeToken(machine);
    QVERIFY(!netbarToken.isEmpty());
    QFile face(":/samples/face.jpg");
    QVERIFY(face.open(QIODevice::ReadOnly));
    // Kept as base64 text because it travels as an ordinary form field, zp2.
    photo = face.readAll().toBase64();
}

void TestDialogsWithDevService::cleanup()
{
    // Deletion may need the event loop, so this retries for a while instead of checking once.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    // Taking the collected boxes also empties the list, so a box that a test did not expect fails
    // that test and not the next one.
    QVERIFY(answerer.take().isEmpty());
}

// One manual-entry verification, sent with the client's form recipe; returns the reply.
QJsonObject TestDialogsWithDevService::verify(const Verification &person)
{
    using serviceRequest::formValue;
    QNetworkAccessManager manager;
    QNetworkReply *reply = serviceRequest::sendForm(manager, serviceRequest::FormMethod::Put,
        endpoint::checkWithHandle,
        "name=" + formValue(person.name) + "&id=" + formValue(person.id)
            + "&zp2=" + formValue(QString::fromLatin1(photo))
            + "&token=" + formValue(QString::fromLatin1(netbarToken)) + "&machine=" + machine);
    // With the test object as parent, a reply that has timed out does not depend on the local
    // manager for its deletion; a finished one is deleted below.
    reply->setParent(this);
    // Waits with the event loop running, which the transfer needs, and gives up after ten seconds
    // with an empty object.
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000))
        return {};
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    delete reply;
    return answer;
}

// Searches from one hour back to one hour ahead. Date and time sit in separate fields, so both are
// taken from the shifted moment: at 00:30 the start becomes 23:30 of the day before, not 23:30 of
// today.
void TestDialogsWithDevService::searchLastHour(QRecordDialog &dialog)
{
    const QDateTime now = QDateTime::currentDateTime();
    dialog.findChild<QDateEdit *>("startDate")->setDate(now.addSecs(-3600).date());
    dialog.findChild<QDateTimeEdit *>("startTime")->setTime(now.addSecs(-3600).time());
    dialog.findChild<QDateEdit *>("endDate")->setDate(now.addSecs(3600).date());
    dialog.findChild<QDateTimeEdit *>("endTime")->setTime(now.addSecs(3600).time());
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButton_search"), Qt::LeftButton);
}

// Gives "id|balance" for each row and leaves out column 0, the time, which no test can know
// beforehand. A table that has no model yet gives an empty list, so this can be polled before the
// first reply.
QStringList TestDialogsWithDevService::shownRows(const QRecordDialog &dialog) const
{
    const QAbstractItemModel *model = dialog.findChild<QTableView *>("tableView_record")->model();
    QStringList rows;
    for (int row = 0; model && row < model->rowCount(); ++row)
        rows << model->index(row, 1).data().toString() + '|'
                + model->index(row, 2).data().toString();
    return rows;
}

void TestDialogsWithDevService::listsTheVerificationsMade()
{
    // Passed, failed (charged as well) and refused (not charged) verifications.
    QCOMPARE(verify({ "张三", "110101199003071233" }).value("errCode").toInt(), 0);
    QCOMPARE(verify({ "李四不通过", "11010519491231002X" }).value("errCode").toInt(), 0);
    // Differs from the first number only in its last digit. The weighted sum of the first 17
    // digits is 174, which leaves 9 when divided by 11 and calls for the check digit 3, not 4.
    QCOMPARE(verify({ "王五", "110101199003071234" }).value("errCode").toInt(), 5);
    QCOMPARE(verify({ "赵六", "310105197902034560" }).value("errCode").toInt(), 0);

    QRecordDialog dialog(machine, nullptr);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    searchLastHour(dialog);
    // Oldest first, each with the balance left after it. Every charge takes one, so the balance
    // runs 99, 98, 97, and the refused number has neither a row nor a gap in the balances.
    const QStringList expected { "110101199003071233|99", "11010519491231002X|98",
        "310105197902034560|97" };
    QTRY_COMPARE_WITH_TIMEOUT(shownRows(dialog), expected, 10000);
    // The sum of the costs, here three charges of one each, and not a count of rows.
    QCOMPARE(dialog.findChild<QLineEdit *>("total")->text(), QString("3"));
    const QString firstTime = dialog.findChild<QTableView *>("tableView_record")
                                  ->model()
                                  ->index(0, 0)
                                  .data()
                                  .toString();
    QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                 .match(firstTime)
                 .hasMatch(),
        qPrintable(firstTime));
}

void TestDialogsWithDevService::refusalShowsTheServiceMessage()
{
    // The token was issued for the other machine code, so the service turns this search down.
    QRecordDialog dialog(otherMachine, nullptr);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    searchLastHour(dialog);
    QStringList shown;
    // Each call of take() empties the answerer, so the texts are gathered in `shown` across the
    // polls; otherwise the size check below would have nothing to count.
    QVERIFY(QTest::qWaitFor([&] { return !(shown += answerer.take()).isEmpty(); }, 10000));
    QCOMPARE(shown.size(), 1);
    QVERIFY(!shown.first().isEmpty());
    // A refusal brings no list, so the total is never filled in, not even with 0.
    QCOMPARE(dialog.findChild<QLineEdit *>("total")->text(), QString());
}

void TestDialogsWithDevService::mainWindowDialogsShowWhatTheServiceSent()
{
    paymentPageUrl = "http://pay.example.test";
    Veskar window(machine, nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The dialogs show values that the main window receives after it has opened; pressing a button
    // before they arrive would show them unset.
    QTRY_VERIFY_WITH_TIMEOUT(netbarCurVersion != 0 && !netbarAccount.isEmpty(), 10000);

    // Copied out and compared after the dialog has closed, because a failing QCOMPARE inside the
    // lambda would return from the lambda only and the test would carry on.
    QString version, account, place;
    QVERIFY(openAndLook(window, "pushButton_3", "pushButton_cancel", [&](QWidget *about) {
        version = about->findChild<QLabel *>("label_version")->text();
        account = about->findChild<QLabel *>("label_account")->text();
        place = about->findChild<QTextEdit *>("textEdit_placename")->toPlainText();
    }));
    QCOMPARE(version, QString("10203"));
    QCOMPARE(account, QString("demo"));
    QCOMPARE(place, QString("维斯卡网咖（演示店）"));

    QByteArray link;
    QVERIFY(openAndLook(window, "pushButton_recharge", "pushButton_cancel", [&](QWidget *pay) {
        link = decodeQr(
            pay->findChild<QLabel *>("label_qrcode")->pixmap(Qt::ReturnByValue).toImage());
    }));
    // Joined from the payment address set above and the account the service sent; the link is only
    // decoded, never opened.
    QCOMPARE(link, QByteArray("http://pay.example.test/pay/money.html?barid=demo"));
}

QTEST_MAIN(TestDialogsWithDevService)
#include "tst_dialogswithdevservice.moc"
