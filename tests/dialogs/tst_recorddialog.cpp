/*
 * Operates the record dialog through its own widgets while a loopback server stores each request
 * and gives back prepared replies. init builds server, message box answerer and dialog afresh for
 * each test, in that order, because the dialog sends to the address the server provides. Most
 * tests go through searchAndWait, which queues a reply, presses the search button and waits for
 * the reader's handled signal, since replies are read on another thread. After that the table, the
 * total, the "无记录" label and the collected boxes can be checked without further waiting.
 */
#include "core/ProcessValues.h"
#include "dialogs/QRecordDialog.h"
#include "dialogs/RecordReplyReader.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TestHttpServer.h"

#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

const char machine[] = "0123456789ABCDEF0123456789ABCDEF";

// Only an undefined value leaves its key out. A default-made QJsonValue is null, so it is written
// as null and the key stays.
QJsonObject record(const QString &created, const QString &personId, const QJsonValue &cost,
    const QJsonValue &balance)
{
    QJsonObject object { { "Create", created }, { "PersonId", personId } };
    if (!cost.isUndefined())
        object.insert("ActualCost", cost);
    if (!balance.isUndefined())
        object.insert("Balance", balance);
    return object;
}

// A record reply: the list travels as JSON text inside "data".
QByteArray listReply(const QJsonArray &records)
{
    const QString data = QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact));
    return QJsonDocument(QJsonObject { { "path", "/clientrecord" }, { "flag", 0 }, { "errCode", 0 },
                             { "message", "" }, { "data", data } })
        .toJson(QJsonDocument::Compact);
}

// What the previous search showed; every case that must keep the table starts from it.
const QStringList previousRows { "2019-04-30 09:00:00|110101199003077777|42" };
// Cost 3 and balance 42: the cases that must keep the table therefore expect the total "3" along
// with previousRows.
QByteArray previousReply()
{
    return listReply({ record("2019-04-30T09:00:00", "110101199003077777", 3, 42) });
}

} // namespace

// The record query dialog driven as an operator would, against a loopback server that records
// what arrives and answers what each test queued.
class TestRecordDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void searchSendsTheRangeEncoded();
    void enterStartsASearch();
    void replies_data();
    void replies();
    void everyReplyGetsAFreshModelAndDropsTheOld();
    void noRecordGoesWithTheNextList();
    void columnsStandUnderTheirTitles_data();
    void columnsStandUnderTheirTitles();

private:
    void searchAndWait(const QByteArray &replyBody);
    QStringList shownRows() const;
    QTableView *table() const { return dialog->findChild<QTableView *>("tableView_record"); }
    QString total() const { return dialog->findChild<QLineEdit *>("total")->text(); }
    QLabel *noRecord() const { return dialog->findChild<QLabel *>("label_norecord"); }

    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<QRecordDialog> dialog;
    std::unique_ptr<ModalAnswerer> answerer;
    // Replies the dialog has finished with since init, whether they changed the table or not;
    // searchAndWait counts on it.
    int replies_ = 0;
};

// The address and the token are set before the dialog exists. The token holds a + and a /, so a
// request that sent it unencoded would show up in the body check.
void TestRecordDialog::init()
{
    server = std::make_unique<TestHttpServer>();
    serverBaseUrl = server->baseUrl();
    netbarToken = "tok+en/1";
    answerer = std::make_unique<ModalAnswerer>();
    dialog = std::make_unique<QRecordDialog>(machine, nullptr);
    replies_ = 0;
    // Replies are read off the GUI thread; a test waits until the dialog has taken each one in.
    connect(dialog->findChild<RecordReplyReader *>(), &RecordReplyReader::handled, this,
        [this] { ++replies_; });
    dialog->open();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
}

// The dialog goes first, while the server it talks to and the answerer still exist. The boxes are
// checked before the answerer is dropped, because its list goes with it.
void TestRecordDialog::cleanup()
{
    dialog.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    QVERIFY(answerer->take().isEmpty()); // every box a test caused was checked by it
    answerer.reset();
    server.reset();
}

// Presses the search button and waits until the dialog has handled the answer.
void TestRecordDialog::searchAndWait(const QByteArray &replyBody)
{
    // Queued before the click, so the answer is ready whenever the request arrives.
    server->queueReply("/clientrecord", replyBody);
    const int before = replies_;
    QTest::mouseClick(dialog->findChild<QPushButton *>("pushButton_search"), Qt::LeftButton);
    // The signal comes for refused and unreadable replies too, so this also works for replies that
    // leave the table alone. Waiting for exactly one more catches a reply handled twice by the
    // time of the check.
    QTRY_COMPARE_WITH_TIMEOUT(replies_, before + 1, 10000);
}

// Joins all cells of each row with '|'. It uses the model without a check, so a list must have
// been taken in before it is called.
QStringList TestRecordDialog::shownRows() const
{
    QStringList rows;
    const QAbstractItemModel *model = table()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join('|');
    }
    return rows;
}

// The hour, minute and second 8, 5 and 9 show that single digits are padded to 08:05:09. In the
// body the space becomes %20, the colon %3A, and the token's + and / become %2B and %2F.
void TestRecordDialog::searchSendsTheRangeEncoded()
{
    dialog->findChild<QDateEdit *>("startDate")->setDate(QDate(2019, 5, 1));
    dialog->findChild<QDateTimeEdit *>("startTime")->setTime(QTime(8, 5, 9));
    dialog->findChild<QDateEdit *>("endDate")->setDate(QDate(2019, 5, 2));
    dialog->findChild<QDateTimeEdit *>("endTime")->setTime(QTime(23, 59, 0));
    // Started before the search, because the raw reply is printed while it is being handled.
    StdoutCapture out;
    searchAndWait(previousReply());

    QCOMPARE(server->requests().size(), 1);
    const RecordedRequest &request = server->requests().first();
    QCOMPARE(request.method, QByteArray("PUT"));
    QCOMPARE(request.target, QByteArray("/clientrecord"));
    QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.body,
        QByteArray("&token=tok%2Ben%2F1&start=2019-05-01%2008%3A05%3A09"
                   "&end=2019-05-02%2023%3A59%3A00"
                   "&machine=0123456789ABCDEF0123456789ABCDEF"));
    QVERIFY(out.lines().contains("webContent=" + previousReply()));
}

// The search button is the dialog's default: Enter in a date field asks the service, and a
// dialog just opened asks about today.
void TestRecordDialog::enterStartsASearch()
{
    const QDateTime opened = QDateTime::currentDateTime();
    QTest::keyClick(dialog->findChild<QDateEdit *>("startDate"), Qt::Key_Return);
    // Waits for the request alone; no reply is queued here, so searchAndWait would not fit.
    QVERIFY(server->waitFor("/clientrecord", 1, 10000));
    const QByteArray body = server->requests().first().body;
    const QByteArray today = opened.date().toString("yyyy-MM-dd").toLatin1();
    // The %20 after the date pins down where it ends and that a time follows.
    QVERIFY2(
        body.contains("&start=" + today + "%20") && body.contains("&end=" + today + "%20"), body);
}

void TestRecordDialog::replies_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("body");
    // The table expected after the reply, one "time|id|balance" text per row.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("total");
    // Texts of the message boxes the reply must raise, in order; an empty list means none may
    // appear.
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("saysNoRecord");

    const QStringList none;
    // The fraction .000 is cut off, and a time without seconds stays without them. The total adds
    // the costs: 1 + 2 + 5 = 8.
    QTest::newRow("several records, seconds at most, summed")
            << listReply({record("2019-05-01T13:45:10.000", "110101199003071234", 1, 99),
                          record("2019-05-01T13:45", "44010619850101002X", 2, 97),
                          record("2019-05-02T08:00:01", "110101199003077777", 5, 92)})
            << QStringList{"2019-05-01 13:45:10|110101199003071234|99",
                           "2019-05-01 13:45|44010619850101002X|97",
                           "2019-05-02 08:00:01|110101199003077777|92"}
            << "8" << none << false;
    // An empty list is still a valid answer: it clears the previous rows and sets the total to 0.
    QTest::newRow("empty list") << listReply({}) << QStringList() << "0" << none << true;
    // Null, 1.5, 2.5 and the text "4" all count 0 and their rows stay. Only record D has whole
    // numbers, so the total is its cost, 3.
    QTest::newRow("missing or fractional numbers count 0")
            << listReply({record("2019-05-01T10:00:00", "A", QJsonValue(), 1.5),
                          record("2019-05-01T11:00:00", "B", 2.5, QJsonValue()),
                          record("2019-05-01T12:00:00", "C", "4", QJsonValue::Null),
                          record("2019-05-01T13:00:00", "D", 3, 7)})
            << QStringList{"2019-05-01 10:00:00|A|0", "2019-05-01 11:00:00|B|0",
                           "2019-05-01 12:00:00|C|0", "2019-05-01 13:00:00|D|7"}
            << "3" << none << false;
    // A single bad time rejects the whole reply, including the good records before and after it,
    // so the operator never sees part of a list.
    QTest::newRow("a record without T spoils the reply")
            << listReply({record("2019-05-01T10:00:00", "A", 1, 9),
                          record("2019-05-01 11:00:00", "B", 1, 8),
                          record("2019-05-01T12:00:00", "C", 1, 7)})
            << previousRows << "3" << none << false;
    QTest::newRow("lower-case t is no T")
            << listReply({record("2019-05-01t10:00:00", "A", 1, 9)}) << previousRows << "3"
            << none << false;
    // The only case here that raises a box; the unreadable replies below leave the table alone
    // without one.
    QTest::newRow("refused: the message is shown, the table kept")
            << QByteArray(R"({"path":"/clientrecord","flag":0,"errCode":2,"message":"令牌无效"})")
            << previousRows << "3" << QStringList{"令牌无效"} << false;
    // The list in this reply is readable and empty, so if path were not required the table would
    // be cleared and the total would be 0.
    QTest::newRow("errCode 0 without path")
            << QByteArray(R"({"flag":0,"errCode":0,"data":"[]"})") << previousRows << "3" << none << false;
    QTest::newRow("without flag")
            << QByteArray(R"({"path":"/clientrecord","errCode":0,"data":"[]"})") << previousRows
            << "3" << none << false;
    // The reply itself parses; it is the text inside data that breaks off.
    QTest::newRow("data not JSON")
            << QByteArray(R"({"path":"/clientrecord","flag":0,"errCode":0,"data":"[{"})")
            << previousRows << "3" << none << false;
    QTest::newRow("body not JSON") << QByteArray("<html>502</html>") << previousRows << "3"
                                   << none << false;
    // clang-format on
}

void TestRecordDialog::replies()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, rows);
    QFETCH(QString, total);
    QFETCH(QStringList, boxes);
    QFETCH(bool, saysNoRecord);

    // Fills the table first, because "kept" can only be told from "never filled" when there is
    // something to keep.
    searchAndWait(previousReply());
    QCOMPARE(shownRows(), previousRows);
    searchAndWait(body);
    QCOMPARE(answerer->take(), boxes);
    QCOMPARE(shownRows(), rows);
    // The fetched column hides the method of the same name, hence this->.
    QCOMPARE(this->total(), total);
    QCOMPARE(table()->model()->columnCount(), 3);
    // A view lays out its columns anew when it is given another model, so the widths have to hold
    // after the second reply as well.
    QCOMPARE(table()->columnWidth(0), 270);
    QCOMPARE(table()->columnWidth(1), 240);
    QCOMPARE(table()->columnWidth(2), 130);
    QCOMPARE(noRecord()->isVisible(), saysNoRecord);
}

// "无记录" stays over the table only while the latest list was empty.
void TestRecordDialog::noRecordGoesWithTheNextList()
{
    QVERIFY(!noRecord()->isVisible()); // nothing searched yet
    searchAndWait(listReply({}));
    QVERIFY(noRecord()->isVisible());
    QCOMPARE(noRecord()->text(), QString("无记录"));
    searchAndWait(QByteArray(R"({"path":"/clientrecord","flag":0,"errCode":0,"data":"[{"})"));
    QVERIFY(noRecord()->isVisible()); // an unreadable reply changes nothing
    searchAndWait(previousReply());
    QVERIFY(!noRecord()->isVisible());
}

void TestRecordDialog::everyReplyGetsAFreshModelAndDropsTheOld()
{
    searchAndWait(previousReply());
    // Becomes null by itself once the model is deleted, which makes the deletion visible without
    // touching the old object.
    const QPointer<QAbstractItemModel> first = table()->model();
    // The number after one search serves as the measure. setModel creates a new selection model
    // and does not delete the old one, so leftovers would raise this count with every search.
    const int selections = table()->findChildren<QItemSelectionModel *>().size();
    searchAndWait(listReply({}));
    const QPointer<QAbstractItemModel> second = table()->model();
    searchAndWait(previousReply());
    // The models a search replaced are deleted on the reader's thread.
    QTRY_VERIFY(first.isNull() && second.isNull());
    // Only the model now in the table may still belong to the dialog.
    QCOMPARE(dialog->findChildren<QStandardItemModel *>().size(), 1);
    // The headers' selections follow their model's deletion through the event loop.
    QTRY_COMPARE(table()->findChildren<QItemSelectionModel *>().size(), selections);
}

// Longer row numbers could widen the vertical header and push the columns away from their fixed
// titles, so both a short and a long list are tried.
void TestRecordDialog::columnsStandUnderTheirTitles_data()
{
    // clang-format off
    QTest::addColumn<int>("records");
    QTest::newRow("one-digit row numbers") << 3;
    QTest::newRow("three-digit row numbers") << 120;
    // clang-format on
}

// The titles are labels at fixed places: the second and third column start under theirs, the
// first title stands over the first column, and the three columns fit the table's width.
void TestRecordDialog::columnsStandUnderTheirTitles()
{
    QFETCH(int, records);
    QJsonArray list;
    // The index is padded to four digits behind 14 fixed ones, which gives each record an id of 18
    // digits; record 7 ends in 0007.
    for (int i = 0; i < records; ++i)
        list.append(record(
            "2019-05-01T10:00:00", QString("11010119900307%1").arg(i, 4, 10, QChar('0')), 1, i));
    searchAndWait(listReply(list));
    QCOMPARE(table()->model()->rowCount(), records);

    // A column's position counts from the viewport and a label's x from its parent, so the
    // position is mapped to the table's parent before the two are compared.
    const auto columnStart = [this](int column) {
        const QPoint inViewport(table()->columnViewportPosition(column), 0);
        return table()->viewport()->mapTo(table()->parentWidget(), inViewport).x();
    };
    const auto titleAt
        = [this](const char *name) { return dialog->findChild<QLabel *>(name)->x(); };
    QCOMPARE(columnStart(1), titleAt("label_6"));
    QCOMPARE(columnStart(2), titleAt("label_7"));
    // The first title only has to lie above its column; it need not start at the column's edge.
    QVERIFY(columnStart(0) <= titleAt("label_5") && titleAt("label_5") < columnStart(1));
    // A maximum of 0 means there is nothing to scroll to, so all three columns fit.
    QCOMPARE(table()->horizontalScrollBar()->maximum(), 0);
    // The row numbers of a busy day's list (five digits) are drawn whole.
    QVERIFY(table()->verticalHeader()->fontMetrics().horizontalAdvance("10000")
        < table()->verticalHeader()->width());
}

QTEST_MAIN(TestRecordDialog)
#include "tst_recorddialog.moc"
