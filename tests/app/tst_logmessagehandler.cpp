/*
 * Checks how the Qt message handler turns a message into one line of log.txt. init gives each test
 * a fresh temporary working directory and installs the handler, so a plain qWarning or qInfo lands
 * in that directory's log.txt, which logContent reads back whole. The formatting rows call
 * formatLogLine directly with a fixed time, so their expected text can be exact; lines stamped by
 * the real clock are matched by pattern.
 */
#include "core/LogMessageHandler.h"
#include "tests/support/StdoutCapture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

class TestLogMessageHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void formatsOneLine_data();
    void formatsOneLine();
    void appendsWholeLinesEndedByCrLf();
    void twoThreadsNeverMixALine();
    void deletedFileIsCreatedAgain();
    void plantedLinkIsNotFollowed();

private:
    QByteArray logContent() const;

    std::unique_ptr<QTemporaryDir> dir;
    QString previousDir;
};

void TestLogMessageHandler::init()
{
    dir = std::make_unique<QTemporaryDir>();
    previousDir = QDir::currentPath();
    QDir::setCurrent(dir->path());
    qInstallMessageHandler(logMessageHandler);
}

void TestLogMessageHandler::cleanup()
{
    // Taken out first: a message sent once the old directory is back would otherwise be logged
    // there.
    qInstallMessageHandler(nullptr);
    QDir::setCurrent(previousDir);
    dir.reset();
}

QByteArray TestLogMessageHandler::logContent() const
{
    QFile file(dir->filePath("log.txt"));
    // A file that cannot be opened reads as empty, so a missing log shows up in the caller's
    // checks.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestLogMessageHandler::formatsOneLine_data()
{
    // clang-format off
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("expected");

    // 5 March 2024 was a Tuesday, day 2 in Qt's count from Monday. The short name follows the
    // default locale, so no language is fixed here.
    const QString time = "(2024-03-05 14:07:09 " + QLocale().dayName(2, QLocale::ShortFormat) + ")";
    QTest::newRow("warning without location") << int(QtWarningMsg) << QByteArray() << 0
                                              << "Warning: File:() Line:(0) msg %1 " + time;
    QTest::newRow("debug with location") << int(QtDebugMsg) << QByteArray("net.cpp") << 42
                                         << "Debug: File:(net.cpp) Line:(42) msg %1 " + time;
    QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray() << 0
                              << "Critical: File:() Line:(0) msg %1 " + time;
    QTest::newRow("info begins with a blank") << int(QtInfoMsg) << QByteArray() << 0
                                              << " File:() Line:(0) msg %1 " + time;
    // clang-format on
}

void TestLogMessageHandler::formatsOneLine()
{
    QFETCH(int, type);
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    // The context keeps only the pointer, so file must outlive the formatting. An empty name goes
    // in as null, which has to print as "File:()".
    const QMessageLogContext context(
        file.isEmpty() ? nullptr : file.constData(), line, nullptr, nullptr);
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    // "%1" in the message must stay as it is.
    QTEST(formatLogLine(QtMsgType(type), context, "msg %1", when), "expected");
}

void TestLogMessageHandler::appendsWholeLinesEndedByCrLf()
{
    qWarning("first");
    qInfo("second");
    const QList<QByteArray> lines = logContent().split('\n');
    // Two lines, each ended by a line feed, split into three parts with the last one empty. The
    // carriage return stays on each part, where the pattern asks for it.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(2).isEmpty());
    const QRegularExpression shape(
        R"(^(Warning: | )File:\(.*\) Line:\(\d+\) (first|second) \(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \S+\)\r$)");
    for (int i = 0; i < 2; ++i)
        QVERIFY2(shape.match(QString::fromUtf8(lines.at(i))).hasMatch(), lines.at(i).constData());
    QVERIFY(lines.at(0).startsWith("Warning: "));
    QVERIFY(lines.at(1).startsWith(" File:"));
}

void TestLogMessageHandler::twoThreadsNeverMixALine()
{
    constexpr int perThread = 300;
    auto writer = [](const char *tag) {
        return QThread::create([tag] {
            // Each message ends in 200 equal letters, so a piece of the other thread's line inside
            // it would break the run.
            for (int i = 0; i < perThread; ++i)
                qWarning("%s-%d-%s", tag, i, QByteArray(200, tag[0]).constData());
        });
    };
    std::unique_ptr<QThread> a(writer("a")), b(writer("b"));
    a->start();
    b->start();
    QVERIFY(a->wait(60000));
    QVERIFY(b->wait(60000));

    const QList<QByteArray> lines = logContent().split('\n');
    QCOMPARE(lines.size(), 2 * perThread + 1);
    const QRegularExpression whole(
        R"(^Warning: File:\(.*\) Line:\(\d+\) ([ab])-\d+-(a{200}|b{200}) \(.*\)\r$)");
    for (int i = 0; i < 2 * perThread; ++i) {
        const auto match = whole.match(QString::fromUtf8(lines.at(i)));
        QVERIFY2(match.hasMatch(), lines.at(i).constData());
        // The pattern alone would accept tag a before a run of b; this ties the two halves of a
        // line together.
        QCOMPARE(match.captured(2).at(0), match.captured(1).at(0));
    }
}

void TestLogMessageHandler::deletedFileIsCreatedAgain()
{
    qWarning("before");
    QVERIFY(QFile::remove(dir->filePath("log.txt")));
    // Passes only if the handler opens log.txt by name again: text written through a handle to the
    // removed file would not be found.
    qWarning("after");
    const QByteArray content = logContent();
    QVERIFY(content.contains(" after "));
    QVERIFY(!content.contains(" before "));
}

// log.txt planted as a link: the file it names gets no line, the console says so once.
void TestLogMessageHandler::plantedLinkIsNotFollowed()
{
#ifdef _WIN32
    QSKIP("QFile::link makes a shortcut file on Windows, not a link the system follows");
#endif
    QFile target(dir->filePath("precious.txt"));
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write("keep me");
    target.close();
    QVERIFY(QFile::link(target.fileName(), dir->filePath("log.txt")));
    // Capturing starts before the first warning, because the notice is expected once for the two
    // messages.
    StdoutCapture output;
    qWarning("first");
    qWarning("second");
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), QByteArray("keep me"));
    QCOMPARE(output.lines(),
        QList<QByteArray> {
            "log.txt is a link, not written: " + dir->filePath("log.txt").toLocal8Bit() });
}

QTEST_GUILESS_MAIN(TestLogMessageHandler)
#include "tst_logmessagehandler.moc"
