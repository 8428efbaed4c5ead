#include "core/ConsoleLine.h"
#include "core/ConsoleWriter.h"
#include "core/ShownText.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// Standard output replaced by a pipe that nobody reads until the test says so.
class UnreadPipe
{
public:
    UnreadPipe()
    {
        waitForConsoleLines();
        std::fflush(stdout);
        if (pipe(ends) != 0)
            qFatal("no pipe");
        savedStdout = dup(STDOUT_FILENO);
        dup2(ends[1], STDOUT_FILENO);
    }
    ~UnreadPipe()
    {
        dup2(savedStdout, STDOUT_FILENO);
        close(savedStdout);
        close(ends[0]);
        close(ends[1]);
    }
    // What the pipe holds now, without waiting for the writer.
    QByteArray readNow()
    {
        fcntl(ends[0], F_SETFL, O_NONBLOCK);
        char chunk[4096];
        const ssize_t got = read(ends[0], chunk, sizeof chunk);
        return got > 0 ? QByteArray(chunk, int(got)) : QByteArray();
    }
    // Reads what was written until the writer has nothing left.
    QList<QByteArray> readLines()
    {
        fcntl(ends[0], F_SETFL, O_NONBLOCK);
        QByteArray all;
        char chunk[65536];
        for (;;) {
            const ssize_t got = read(ends[0], chunk, sizeof chunk);
            if (got > 0) {
                all.append(chunk, int(got));
            } else if (ConsoleWriter::instance().drain(50)) {
                const ssize_t rest = read(ends[0], chunk, sizeof chunk);
                if (rest <= 0)
                    break;
                all.append(chunk, int(rest));
            }
        }
        QList<QByteArray> lines = all.split('\n');
        lines.removeLast();
        return lines;
    }

private:
    int ends[2] = { -1, -1 };
    int savedStdout = -1;
};

class TestConsoleLine : public QObject
{
    Q_OBJECT

private slots:
    void unreadOutputNeverBlocksTheCaller();
    void lineIsOutWhenTheCallReturns();
    void controlsAreRemoved_data();
    void controlsAreRemoved();
};

// A pipe holds 64 KB: far fewer than these lines. Each call returns at once all the same; what
// does not fit in the queue is dropped, and one line at the gap says how many.
void TestConsoleLine::unreadOutputNeverBlocksTheCaller()
{
    const int made = ConsoleWriter::maxQueuedLines * 3;
    const QByteArray padding(200, 'x');
    UnreadPipe output;
    for (int i = 0; i < made; ++i)
        consoleLine("line=", QByteArray::number(i) + " " + padding);
    QList<QByteArray> lines = output.readLines();
    consoleLine("next line"); // the reader caught up: the count of dropped lines comes first
    lines += output.readLines();

    QCOMPARE(lines.takeLast(), QByteArray("next line"));
    // Every line made is written in order or counted at its gap: the notices account for each
    // number missing, and at least the last one says so.
    const QByteArray notice = "console lines dropped=";
    QVERIFY(lines.last().startsWith(notice));
    int expected = 0;
    for (const QByteArray &line : qAsConst(lines)) {
        if (line.startsWith(notice))
            expected += line.mid(notice.size()).toInt();
        else
            QCOMPARE(line, "line=" + QByteArray::number(expected++) + " " + padding);
    }
    QCOMPARE(expected, made);
}

namespace {

// How often the process's threads other than the caller have gone to sleep so far.
qint64 otherThreadsSleeps()
{
    qint64 sleeps = 0;
    const QString self = QString::number(gettid());
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (task == self || !status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                sleeps += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return sleeps;
}

} // namespace

// With nothing queued and room in the pipe the caller writes the line itself: it is there when
// the call returns, and the writer's thread, which would have to wake for it, sleeps on.
void TestConsoleLine::lineIsOutWhenTheCallReturns()
{
    UnreadPipe output;
    consoleLine("check client");
    QTest::qWait(50); // the writer's thread is asleep again after the fixture's drain
    QCOMPARE(output.readNow(), QByteArray("check client\n"));
    const qint64 sleepsBefore = otherThreadsSleeps();
    for (int money = 50; money < 60; ++money) {
        consoleLine("money=", qint64(money));
        QCOMPARE(output.readNow(), "money=" + QByteArray::number(money) + '\n');
        QThread::msleep(2); // time enough for a woken thread to write and sleep again
    }
    QCOMPARE(otherThreadsSleeps(), sleepsBefore);
}

void TestConsoleLine::controlsAreRemoved_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("printed");
    QTest::newRow("terminal sequence") << QString("\x1b[2J\x1b]0;owned\x07张三") << "[2J]0;owned张三"
                                       << "[2J]0;owned张三";
    QTest::newRow("right-to-left override") << QString::fromUtf8("abc\u202Egpj.exe\u2066x\u2069")
                                            << "abcgpj.exex"
                                            << "abcgpj.exex";
    QTest::newRow("line breaks") << QString("two\r\nlines\tand a tab") << "two\nlinesand a tab"
                                 << "twolinesand a tab";
    QTest::newRow("plain") << QString::fromUtf8("认证通过 <b>x</b>") << QString::fromUtf8("认证通过 <b>x</b>")
                           << QString::fromUtf8("认证通过 <b>x</b>");
    // clang-format on
}

// The same text as the operator sees it and as a console line shows it.
void TestConsoleLine::controlsAreRemoved()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, printed);
    QCOMPARE(shownText::forDisplay(text), shown);
    UnreadPipe output;
    consoleLine("name=", text);
    consoleLine("bytes=", text.toUtf8());
    const QList<QByteArray> lines = output.readLines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(QString::fromUtf8(lines[0]), "name=" + printed);
    QVERIFY(!lines[1].contains('\x1b') && !lines[1].contains('\r') && !lines[1].contains('\t'));
}

QTEST_GUILESS_MAIN(TestConsoleLine)
#include "tst_consoleline.moc"
