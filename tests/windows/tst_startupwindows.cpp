#include "tests/windows/StandInFolder.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <windows.h>

namespace {

const QString client = QStringLiteral(VESKAR_BIN_DIR "/Veskar.exe");

// A top-level window of process `processId` with the title `title`, if there is one.
struct WindowSearch
{
    DWORD processId;
    const wchar_t *title;
    HWND found;
};

BOOL CALLBACK checkWindow(HWND window, LPARAM search)
{
    auto *wanted = reinterpret_cast<WindowSearch *>(search);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    if (owner == wanted->processId && wcscmp(title, wanted->title) == 0) {
        wanted->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND windowOf(const QProcess &process, const wchar_t *title)
{
    WindowSearch search { DWORD(process.processId()), title, nullptr };
    EnumWindows(checkWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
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

    HWND box = nullptr;
    QByteArray said;
    const bool shown = QTest::qWaitFor(
        [&] {
            said += copy->readAllStandardOutput();
            return (box = windowOf(*copy, L"提示")) != nullptr;
        },
        30000);
    QVERIFY2(shown, said.constData());
    QVERIFY2(said.contains("get machine code error"), said.constData());
    PostMessageW(box, WM_CLOSE, 0, 0);
    QVERIFY(copy->waitForFinished(30000));
    QCOMPARE(copy->exitCode(), 0);
    QVERIFY(!QFile::exists(m_runFolder->filePath("user.ini")));
}

QTEST_MAIN(TestStartupWindows)
#include "tst_startupwindows.moc"
