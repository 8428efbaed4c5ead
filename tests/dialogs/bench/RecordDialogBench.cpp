// record-dialog-bench [--rows N] [--runs N] > /dev/null: the record dialog from the click on its
// search button to the painted table of a list of N records (default 10,000: a busy day), and
// the longest time its GUI thread did not get back to its event loop meanwhile (until the
// replaced list's model is gone as well). The list comes from a loopback server on a thread of
// its own, so only the client's work is timed. Medians and the worst run go to standard error;
// the dialog's diagnostic lines go to standard output. Targets: under 150 ms, no stall over 16 ms.
#include "bench/support/BenchMain.h"
#include "bench/support/StallWatch.h"
#include "core/ProcessValues.h"
#include "dialogs/QRecordDialog.h"
#include "tests/support/TestHttpServer.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char machine[] = "0123456789ABCDEF0123456789ABCDEF";

// One day's deductions as the service lists them: one record every few seconds.
QByteArray listReply(int rows)
{
    QJsonArray records;
    for (int i = 0; i < rows; ++i) {
        const QTime time = QTime(0, 0).addSecs(i * 86399 / std::max(rows, 1));
        records.append(QJsonObject { { "Id", i + 1 }, { "NetbarId", 1 },
            { "Create", "2026-12-21T" + time.toString("hh:mm:ss") + ".000" },
            { "PersonId", QString("1101011990%1").arg(i, 8, 10, QChar('0')) }, { "ActualCost", 1 },
            { "Balance", rows - i }, { "Remark", "认证扣点" } });
    }
    const QString data = QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact));
    return QJsonDocument(QJsonObject { { "path", "/clientrecord" }, { "flag", 0 }, { "errCode", 0 },
                             { "message", "成功" }, { "data", data } })
        .toJson(QJsonDocument::Compact);
}

// Sees the table's viewport painted with a model of `rows` rows.
class PaintWatch : public QObject
{
public:
    PaintWatch(QTableView &table, int rows)
        : table(table)
        , rows(rows)
    {
        table.viewport()->installEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && table.model() && table.model()->rowCount() == rows
            && table.model() != seen) {
            seen = table.model();
            // After the paint the filter sees it about to do.
            QTimer::singleShot(0, this, [this] { painted = true; });
        }
        return false;
    }

private:
    QTableView &table;
    int rows;
    const QAbstractItemModel *seen = nullptr;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    const QCommandLineOption rowsOption(
        "rows", "Records in the list (default 10000).", "N", "10000");
    const QCommandLineOption runsOption("runs", "Searches (default 15).", "N", "15");
    const BenchMain<QApplication> bench(argc, argv,
        "The record dialog's search of a long record list, from the click to the painted list.",
        { rowsOption, runsOption });
    const int rows = std::max(0, bench.parser.value(rowsOption).toInt());
    const int runs = std::max(1, bench.parser.value(runsOption).toInt());

    // The server answers on a thread of its own, as the service would in another process.
    QThread serverThread;
    serverThread.start();
    QObject serverHome;
    serverHome.moveToThread(&serverThread);
    TestHttpServer *server = nullptr;
    const QByteArray reply = listReply(rows);
    QMetaObject::invokeMethod(
        &serverHome,
        [&] {
            server = new TestHttpServer;
            server->setDefaultReply(reply);
        },
        Qt::BlockingQueuedConnection);
    serverBaseUrl = server->baseUrl();
    netbarToken = "5F2C1D0E9A8B7C6D5F2C1D0E9A8B7C6D";

    QRecordDialog dialog(machine, nullptr);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return 1;
    auto *table = dialog.findChild<QTableView *>("tableView_record");
    auto *search = dialog.findChild<QPushButton *>("pushButton_search");
    StallWatch stalls;
    std::vector<double> clickToPaint, stall;
    // The first search warms the connection and the caches and is not counted.
    for (int run = 0; run <= runs; ++run) {
        PaintWatch paint(*table, rows);
        QElapsedTimer clock;
        stalls.arm();
        clock.start();
        search->click();
        while (!paint.painted && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double ms = clock.nsecsElapsed() / 1e6;
        // The replaced list's model goes from the event loop after the paint; its time counts.
        QTest::qWait(200);
        const double longest = stalls.disarm();
        if (!paint.painted) {
            std::fprintf(stderr, "the list was not shown within 30 s\n");
            return 1;
        }
        if (run > 0) {
            clickToPaint.push_back(ms);
            stall.push_back(longest);
        }
    }
    std::fprintf(stderr,
        "%d records (%d KB reply), %d searches\n"
        "click to painted: median %.1f ms, worst %.1f ms (target under 150 ms)\n"
        "longest GUI stall: median %.1f ms, worst %.1f ms (target at most 16 ms)\n",
        rows, int(reply.size() / 1024), runs, median(clickToPaint),
        *std::max_element(clickToPaint.begin(), clickToPaint.end()), median(stall),
        *std::max_element(stall.begin(), stall.end()));
    QMetaObject::invokeMethod(
        &serverHome, [&] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
