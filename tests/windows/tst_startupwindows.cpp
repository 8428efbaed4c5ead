#include "tests/windows/StandInFolder.h"

#include <QDeadlineTimer>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <windows.h>

namespace {

const QString client = QStringLiteral(VESKAR_BIN_DIR "/Veskar.exe");

// The top-level windows of one process that are on the screen, by title.
struct ShownWindows
{
    DWORD processId;
    QMap<QString, HWND> byTitle;
};

BOOL CALLBACK takeShownWindow(HWND window, LPARAM list)
{
    auto *shown = reinterpret_cast<ShownWindows *>(list);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != shown->processId || !IsWindowVisible(window))
        return TRUE;
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    shown->byTitle.insert(QString::fromWCharArray(title), window);
    return TRUE;
}

QMap<QString, HWND> shownWindowsOf(const QProcess &process)
{
    ShownWindows shown { DWORD(process.processId()), {} };
    EnumWindows(takeShownWindow, reinterpret_cast<LPARAM>(&shown));
    return shown.byTitle;
}

} // namespace

// Veskar.exe itself: its single-instance guard and its start without a machine code.
class TestStartupWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void secondCopyEndsAtOnce();
    void killedCopyDoesNotBlockTheNext();
    void noMachineCodeShowsTheBox();

private:
    std::unique_ptr<QProcess> start(const QProcessEnvironment &environment = {});
    // Runs until the client writes its first line: it has passed the guard and taken a
    // machine code, and (with no service here) its login dialog is open.
    bool runsOn(QProcess &copy);

    std::unique_ptr<QTemporaryDir> m_runFolder;
};

void TestStartupWindows::init()
{
    m_runFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runFolder->isValid());
}

std::unique_ptr<QProcess> TestStartupWindows::start(const QProcessEnvironment &environment)
{
    auto copy = std::make_unique<QProcess>();
    copy->setWorkingDirectory(m_runFolder->path());
    if (!environment.isEmpty())
        copy->setProcessEnvironment(environment);
    copy->start(client, QStringList());
    return copy;
}

bool TestStartupWindows::runsOn(QProcess &copy)
{
    return copy.waitForReadyRead(30000) && copy.state() == QProcess::Running;
}

void TestStartupWindows::secondCopyEndsAtOnce()
{
    auto first = start();
    QVERIFY(runsOn(*first));
    auto second = start();
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(second->readAllStandardOutput(), QByteArray());
    QCOMPARE(first->state(), QProcess::Running);
    first->kill();
    QVERIFY(first->waitForFinished(10000));
}

void TestStartupWindows::killedCopyDoesNotBlockTheNext()
{
    auto first = start();
    QVERIFY(runsOn(*first));
    first->kill(); // TerminateProcess: no destructor runs
    QVERIFY(first->waitForFinished(10000));
    auto next = start();
    QVERIFY(runsOn(*next));
    next->kill();
    QVERIFY(next->waitForFinished(10000));
}

void TestStartupWindows::noMachineCodeShowsTheBox()
{
    // The wmic found first prints nothing, and WMI cannot be reached: Wine does not load its
    // provider into Veskar.exe while this setting is there.
    QVERIFY(placeStandInWmic(m_runFolder->path()));
    QSettings overrides("HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\Veskar.exe\\DllOverrides",
        QSettings::NativeFormat);
    overrides.setValue("wbemprox", QString());
    overrides.sync();
    const auto restore = qScopeGuard([&] { overrides.remove("wbemprox"); });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("STANDIN_WMIC", "nothing");
    environment.insert("QT_QPA_PLATFORM", "windows");
    auto copy = start(environment);

    QMap<QString, HWND> shown;
    QByteArray said;
    const bool boxShown = QTest::qWaitFor(
        [&] {
            said += copy->readAllStandardOutput();
            shown = shownWindowsOf(*copy);
            return shown.contains("提示");
        },
        30000);
    QVERIFY2(boxShown, said.constData());
    QVERIFY2(said.contains("get machine code error"), said.constData());
    // The box comes before any window of the client, not over one.
    QCOMPARE(shown.keys(), QStringList { "提示" });
    PostMessageW(shown.value("提示"), WM_CLOSE, 0, 0);
    QVERIFY(copy->waitForFinished(30000));
    QCOMPARE(copy->exitCode(), 0);
    QVERIFY(!QFile::exists(m_runFolder->filePath("user.ini")));
}

QTEST_MAIN(TestStartupWindows)
#include "tst_startupwindows.moc"
