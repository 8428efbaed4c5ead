/*
 * Checks the Debian package end to end without installing it: builds it, unpacks it into a
 * temporary folder, then inspects or starts what was unpacked. initTestCase leaves the package
 * path in m_package and the unpacked tree under root in m_dir, and the tests work from these two.
 * The last two tests start the launcher with clientEnvironment(), which moves the home, cache and
 * temporary folders into m_dir. They share that home, so their order matters: the first compares
 * the seeded conf.ini with the shipped one, the second overwrites it.
 */
#include "platform/SingleInstanceGuard.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Builds the package from this build tree once, unpacks it with dpkg -x as a throwaway
// installation and runs what it installed.
class TestPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void holdsTheInstalledLayout_data();
    void holdsTheInstalledLayout();
    void namesWhatItNeeds();
    void desktopEntryStartsTheClient();
    void firstStartSeedsTheRunFolder();
    void clientFindsItsHelpers();

private:
    // Maps a path below /usr to its place in the unpacked tree: "bin/veskar" becomes
    // root/usr/bin/veskar inside m_dir.
    QString installed(const QString &path) const { return m_dir.filePath("root/usr/" + path); }
    QProcessEnvironment clientEnvironment() const;
    static QByteArray run(const QString &program, const QStringList &arguments,
        const QString &workingDirectory = QString());

    // Holds out (the built package), root (the unpacked tree), home and tmp; QTemporaryDir deletes
    // them together with the test object.
    QTemporaryDir m_dir;
    QString m_package;
};

// Standard error is merged into the output so that a failing tool's own message shows up in the
// warning. The limit of 240000 ms, four minutes, has to cover the package build as well. A
// non-zero exit code yields an empty array.
QByteArray TestPackage::run(
    const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(240000) || process.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), process.readAll().constData());
    return process.exitCode() == 0 ? process.readAll() : QByteArray();
}

void TestPackage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Qt Test runs no test function after a skip in initTestCase, which is needed here because
    // they all depend on the package made below.
    if (QStandardPaths::findExecutable("dpkg-deb").isEmpty())
        QSKIP("dpkg-deb is needed to unpack the package");
    // CPack looks for its configuration in the working directory, hence the build tree. -B sends
    // the result to the fresh m_dir, so the count of one below cannot be upset by packages left
    // from earlier builds.
    run(VESKAR_CPACK, { "-G", "DEB", "-B", m_dir.filePath("out") }, VESKAR_BUILD_DIR);
    const QStringList packages = QDir(m_dir.filePath("out")).entryList({ "veskar_*.deb" });
    QCOMPARE(packages.size(), 1);
    m_package = m_dir.filePath("out/" + packages.first());
    run("dpkg-deb", { "-x", m_package, m_dir.filePath("root") });
}

void TestPackage::holdsTheInstalledLayout_data()
{
    // clang-format off
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("built"); // the program of the build it comes from, if any

    QTest::newRow("launcher") << "bin/veskar" << "";
    QTest::newRow("client") << "lib/veskar/veskar" << "veskar";
    QTest::newRow("hardware helper") << "lib/veskar/veskar-hwid" << "veskar-hwid";
    QTest::newRow("camera module") << "lib/veskar/libveskar-camera.so" << "libveskar-camera.so";
    QTest::newRow("reader simulator") << "lib/veskar/libsdtapi.so" << "libsdtapi.so";
    QTest::newRow("development service") << "bin/veskar-devservice" << "veskar-devservice";
    QTest::newRow("billing agent") << "bin/veskar-agent" << "veskar-agent";
    QTest::newRow("card tool") << "bin/veskar-card" << "veskar-card";
    QTest::newRow("settings") << "share/veskar/conf.ini" << "";
    QTest::newRow("icon") << "share/icons/hicolor/256x256/apps/veskar.png" << "";
    QTest::newRow("desktop entry") << "share/applications/veskar.desktop" << "";
    QTest::newRow("readme") << "share/doc/veskar/README.md" << "";
    QTest::newRow("service protocol") << "share/doc/veskar/devservice.md" << "";
    QTest::newRow("copyright (Debian policy)") << "share/doc/veskar/copyright" << "";
    // clang-format on
}

void TestPackage::holdsTheInstalledLayout()
{
    QFETCH(QString, path);
    QFETCH(QString, built);
    // A row that names a program is skipped when this build did not produce it. A row with an
    // empty column has no such excuse: its file must be in the package.
    if (!built.isEmpty() && !QFile::exists(VESKAR_BIN_DIR "/" + built))
        QSKIP("not part of this build");
    QVERIFY2(QFile::exists(installed(path)), qPrintable(path));
    // A picture that cannot be decoded gives a null QImage of size 0x0, so a damaged icon fails
    // here too.
    if (path.endsWith(".png"))
        QCOMPARE(QImage(installed(path)).size(), QSize(256, 256));
    if (path.endsWith("/copyright")) { // machine-readable, as lintian reads it
        QFile file(installed(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.startsWith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
        QVERIFY(text.contains("\nFiles: *\nCopyright: "));
        QVERIFY(text.contains("\nLicense: "));
    }
}

void TestPackage::namesWhatItNeeds()
{
    // -f prints a single control field. The names are searched as substrings, so a version
    // condition behind a package name does not matter.
    const QByteArray depends = run("dpkg-deb", { "-f", m_package, "Depends" });
    // Found by no library link: the forms' fonts and the service's database driver.
    for (const char *package :
        { "fonts-noto-cjk", "fonts-liberation2", "libqt5sql5-sqlite", "libqt5widgets5" })
        QVERIFY2(depends.contains(package), depends.constData());
}

void TestPackage::desktopEntryStartsTheClient()
{
    QFile entry(installed("share/applications/veskar.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    const QList<QByteArray> lines = entry.readAll().split('\n');
    QCOMPARE(lines.first(), QByteArray("[Desktop Entry]"));
    // Whole lines are compared: "Exec=veskar --x" would not satisfy "Exec=veskar".
    for (const char *line : { "Type=Application", "Exec=veskar", "Icon=veskar", "Terminal=false" })
        QVERIFY2(lines.contains(line), line);
    if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
        QCOMPARE(run("desktop-file-validate", { entry.fileName() }), QByteArray());
}

// Starts from the real environment so that PATH and the display settings survive, then redirects
// what is tied to the user. With XDG_DATA_HOME gone, the data folder falls back to .local/share
// under HOME, which is where both tests look for the run folder.
QProcessEnvironment TestPackage::clientEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_dir.filePath("home"));
    env.insert("XDG_CONFIG_HOME", m_dir.filePath("home/.config"));
    env.remove("XDG_DATA_HOME");
    env.remove("VESKAR_RUN_DIR");
    // A guard of its own: the lock in the cache folder of this home, named after this TMPDIR.
    env.remove("XDG_RUNTIME_DIR");
    env.insert("XDG_CACHE_HOME", m_dir.filePath("home/.cache"));
    env.insert("TMPDIR", m_dir.filePath("tmp"));
    return env;
}

// A copy already runs (this test holds the guard), so the client ends at once: what the
// launcher did before it is all there is to see.
void TestPackage::firstStartSeedsTheRunFolder()
{
    QVERIFY(QDir().mkpath(m_dir.filePath("tmp")));
    const QProcessEnvironment client = clientEnvironment();
    // The guard is taken in this process, so this process needs the same three settings as the
    // client. With different ones the two could use different locks, and the client would keep
    // running instead of ending at once.
    qunsetenv("XDG_RUNTIME_DIR");
    for (const char *name : { "XDG_CACHE_HOME", "TMPDIR" })
        qputenv(name, QFile::encodeName(client.value(name)));
    // Local on purpose: the guard must not outlive this test, because clientFindsItsHelpers needs
    // a client that goes on running.
    SingleInstanceGuard guard("veskarApplication");
    QVERIFY(!guard.anotherCopyRuns());

    QProcess launcher;
    launcher.setProcessEnvironment(client);
    launcher.setWorkingDirectory(m_dir.path());
    launcher.start(installed("bin/veskar"), {});
    QVERIFY(launcher.waitForFinished(30000));
    QCOMPARE(launcher.exitCode(), 0);
    QFile seeded(m_dir.filePath("home/.local/share/veskar/conf.ini"));
    QFile shipped(installed("share/veskar/conf.ini"));
    QVERIFY(seeded.open(QIODevice::ReadOnly) && shipped.open(QIODevice::ReadOnly));
    QCOMPARE(seeded.readAll(), shipped.readAll());
}

// The client runs in the run folder (its user.ini holds the token), computes the machine code
// with the veskar-hwid installed beside it and opens the reader library installed there.
void TestPackage::clientFindsItsHelpers()
{
    const QString runDir = m_dir.filePath("home/.local/share/veskar");
    QVERIFY(QDir().mkpath(runDir));
    QFile user(runDir + "/user.ini");
    QVERIFY(user.open(QIODevice::WriteOnly));
    user.write("[netbar]\ntoken=LEGACY-TOKEN\n");
    user.close();
    QFile conf(runDir + "/conf.ini");
    QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A loopback address keeps the client's service requests on this computer.
    conf.write("[service]\nbaseurl=http://127.0.0.1:9\n");
    conf.close();

    QProcessEnvironment env = clientEnvironment();
    // Lets the client create its window on a machine without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess client;
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(installed("bin/veskar"), {});
    QByteArray said;
    QDeadlineTimer deadline(30000);
    // Collects output in slices of at most 200 ms until the reader reports its state, the client
    // ends or 30 s are over. The checks follow the loop, so a client that ended early still has
    // its whole output shown in the failure message.
    while (!said.contains("commState=") && client.state() != QProcess::NotRunning
        && !deadline.hasExpired()) {
        client.waitForReadyRead(200);
        said += client.readAll();
    }
    // The client does not end by itself once it runs, so it is killed and then waited for before
    // its folder can be deleted.
    client.kill();
    client.waitForFinished(5000);
    QVERIFY2(said.contains("wzytj=0"), said.constData());
    QVERIFY2(!said.contains("machine code error"), said.constData());
    // The reader thread opened the simulated reader installed beside the client.
    QVERIFY2(said.contains("commState=1"), said.constData());
    QVERIFY2(!said.contains("card reader library"), said.constData());
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
