#include "capture/card/CardReaderLibrary.h"
#include "core/ProcessValues.h"
#include "mainwindow/Veskar.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/StdoutCapture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const char machine[] = "0123456789ABCDEF0123456789ABCDEF";
} // namespace

// The reader library as a broken device or a wrong setting leaves it.
class TestReaderFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hungReaderOnF5LeavesTheWindowWorking();
    void libraryPathNotNamingAFileIsNotLoaded_data();
    void libraryPathNotNamingAFileIsNotLoaded();

private:
    QTemporaryDir workDir;
};

void TestReaderFaults::initTestCase()
{
    QVERIFY(QDir::setCurrent(workDir.path()));
    QSettings conf("conf.ini", QSettings::IniFormat);
    conf.setValue("device/cardreader", VESKAR_TEST_DIR "/libblockingreader.so");
}

// Authenticate never returns: the F5 read waits on the reader's thread while the window goes on
// handling its events, and closing the window waits for it only a bounded time.
void TestReaderFaults::hungReaderOnF5LeavesTheWindowWorking()
{
    modelShoudongduka = 1;
    ModalAnswerer operatorAtDesk;
    auto window = std::make_unique<Veskar>(machine, nullptr);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    StdoutCapture out;
    QTest::keyClick(window.get(), Qt::Key_F5);
    QTRY_VERIFY(out.lines().contains("authenticate blocks"));
    // Events still reach the window: a slot the event loop calls after the press runs.
    bool handled = false;
    QTimer::singleShot(0, window.get(), [&] { handled = true; });
    QTRY_VERIFY(handled);
    window.reset();
    QVERIFY(operatorAtDesk.take().isEmpty());
}

void TestReaderFaults::libraryPathNotNamingAFileIsNotLoaded_data()
{
    // clang-format off
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("folder") << "folder";
    // clang-format on
}

// A FIFO would block the load (and the start-up) until someone writes to it.
void TestReaderFaults::libraryPathNotNamingAFileIsNotLoaded()
{
    QFETCH(QString, kind);
    const QString path = workDir.filePath(kind);
    if (kind == "fifo")
        QCOMPARE(QProcess::execute("mkfifo", { path }), 0);
    else
        QVERIFY(QDir().mkpath(path));
    StdoutCapture out;
    const CardReaderLibrary reader(path);
    QCOMPARE(out.lines(),
        QList<QByteArray> {
            "card reader library not loaded: " + path.toLocal8Bit() + ": not a regular file" });
    QVERIFY(!reader.openPort());
}

QTEST_MAIN(TestReaderFaults)
#include "tst_readerfaults.moc"
