/*
 * Checks what loadSettings and loadServiceSettings make of user.ini and conf.ini. Each test starts
 * in an empty temporary working directory, writes the files it needs there by relative name, calls
 * a loader, and compares the global variables the loader filled. Because those globals outlive a
 * test, they are put back to known values before each load. A token may be stored plain or
 * protected by the secret store; loadSettings returns 1 when it ends up with a usable token and -1
 * when it does not.
 */
#include "core/ProcessValues.h"
#include "core/Settings.h"
#include "platform/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Works in a temporary working directory with its own key folder, so nothing of the real user
// is read or written.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadsUserAndSwitches_data();
    void loadsUserAndSwitches();
    void protectedTokenRoundTrip();
    void undecryptableTokenMeansNoToken_data();
    void undecryptableTokenMeansNoToken();
    void damagedFilesMeanNoToken_data();
    void damagedFilesMeanNoToken();
    void serviceSettings_data();
    void serviceSettings();

private:
    void write(const QString &name, const QByteArray &content);
    void resetValues();

    std::unique_ptr<QTemporaryDir> dir;
    QString previousDir;
};

void TestSettings::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    previousDir = QDir::currentPath();
    QDir::setCurrent(dir->path());
    // Set before a test makes a secret store or loads settings, so that the default key folder
    // lies in the temporary directory and goes away with it.
    qputenv("XDG_CONFIG_HOME", dir->filePath("config").toUtf8());
    resetValues();
}

void TestSettings::cleanup()
{
    // The process leaves the directory before it is deleted, since some systems refuse to remove a
    // current directory.
    QDir::setCurrent(previousDir);
    dir.reset();
}

void TestSettings::write(const QString &name, const QByteArray &content)
{
    // The file is closed when this function returns, so its content is on disk before the caller
    // loads it. A failed open marks the test as failed but ends only this helper; the caller runs
    // on.
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Clears what loadSettings fills, so a value left by an earlier row cannot pass for a loaded one.
// The two service addresses are not touched here; serviceSettings sets them itself.
void TestSettings::resetValues()
{
    netbarToken.clear();
    netbarTitle.clear();
    netbarAppLink.clear();
    modelWzytj = modelPubwinConsole = modelShoudongduka = 0;
}

void TestSettings::loadsUserAndSwitches_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("userIni");
    QTest::addColumn<QByteArray>("confIni"); // empty: no conf.ini at all
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("title");
    // In the order wzytj, pubwinconsole, shoudongduka.
    QTest::addColumn<QList<int>>("switches");

    const QByteArray chineseTitle = "维斯卡实名辅助客户端";
    QTest::newRow("empty token leaves the title unread")
            << QByteArray("[netbar]\ntoken=\ntitle=Some title\n") << QByteArray("[model]\nwzytj=1\n")
            << -1 << QByteArray() << QByteArray() << QList<int>{0, 0, 0};
    // conf.ini turns wzytj on, yet 0 is expected: without a token the switches are not taken over
    // either.
    QTest::newRow("no user.ini") << QByteArray() << QByteArray("[model]\nwzytj=1\n") << -1
                                 << QByteArray() << QByteArray() << QList<int>{0, 0, 0};
    QTest::newRow("token and no conf.ini")
            << QByteArray("[netbar]\ntoken=abc\n") << QByteArray() << 1 << QByteArray("abc")
            << QByteArray() << QList<int>{0, 0, 0};
    QTest::newRow("legacy plain token and Chinese title")
            << QByteArray("[netbar]\ntoken=LEGACY-123\ntitle=" + chineseTitle + "\napplink=http://h:2777/x\n")
            << QByteArray("[model]\nwzytj=1\npubwinconsole=1\nshoudongduka=1\n") << 1
            << QByteArray("LEGACY-123") << chineseTitle << QList<int>{1, 1, 1};
    // Numbers are not reduced to on and off: 2 and -1 come through unchanged, while the text "yes"
    // is no number and gives 0.
    QTest::newRow("switch value 2 and text read as they are")
            << QByteArray("[netbar]\ntoken=t\n")
            << QByteArray("[model]\nwzytj=2\npubwinconsole=yes\nshoudongduka=-1\n") << 1
            << QByteArray("t") << QByteArray() << QList<int>{2, 0, -1};
    // clang-format on
}

void TestSettings::loadsUserAndSwitches()
{
    QFETCH(QByteArray, userIni);
    QFETCH(QByteArray, confIni);
    // An empty column means that the file is not created at all, which is a different case from an
    // empty file.
    if (!userIni.isEmpty())
        write("user.ini", userIni);
    if (!confIni.isEmpty())
        write("conf.ini", confIni);

    QTEST(loadSettings(), "result");
    QTEST(netbarToken, "token");
    QTEST(netbarTitle, "title");
    // The extra parentheses keep the commas between the braces from splitting the macro's
    // arguments.
    QTEST((QList<int> { modelWzytj, modelPubwinConsole, modelShoudongduka }), "switches");
}

void TestSettings::protectedTokenRoundTrip()
{
    const QByteArray token = "tok-7f3a9c";
    const QByteArray stored = createSecretStore()->protect(token);
    QVERIFY(!stored.isEmpty());
    {
        // The block ends the life of the QSettings object, whose destructor writes user.ini; the
        // file is read right after it.
        QSettings user("user.ini", QSettings::IniFormat);
        user.setValue("netbar/token", QString::fromLatin1(stored));
    }
    QFile file("user.ini");
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The round trip alone would also succeed with a token stored as plain text; this rules that
    // out.
    QVERIFY(!file.readAll().contains(token));

    QCOMPARE(loadSettings(), 1);
    QCOMPARE(netbarToken, token);
}

void TestSettings::undecryptableTokenMeansNoToken_data()
{
    // clang-format off
    QTest::addColumn<bool>("otherKey");
    QTest::newRow("protected with another key") << true;
    QTest::newRow("one character changed") << false;
    // clang-format on
}

void TestSettings::undecryptableTokenMeansNoToken()
{
    QFETCH(bool, otherKey);
#ifdef _WIN32
    if (otherKey)
        QSKIP("DPAPI keeps the user's key itself, in no folder of ours");
#endif
    // With otherKey the token is protected by a store with its own folder, while loadSettings
    // works with the default one and so has a different key.
    QByteArray stored
        = (otherKey ? createSecretStore(dir->filePath("other-key")) : createSecretStore())
              ->protect("secret");
    QVERIFY(!stored.isEmpty());
    if (!otherKey) {
        const int middle = stored.size() / 2;
        // The replacement always differs from what was there: an 'A' becomes 'B', and any other
        // character becomes 'A'.
        stored[middle] = stored[middle] == 'A' ? 'B' : 'A';
    }
    write("user.ini", "[netbar]\ntoken=" + stored + "\ntitle=T\n");
    QCOMPARE(loadSettings(), -1);
    // Plain tokens are accepted too, so a protected one that fails to decrypt must not be taken
    // over as if its stored text were the token.
    QVERIFY(netbarToken.isEmpty());
}

void TestSettings::damagedFilesMeanNoToken_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("userIni");
    QTest::addColumn<int>("result");
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end, leaving an empty file.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[[[=\x01\x02\n", 10) << -1;
    // In this row and the next the token is well formed but outside [netbar], the only group in
    // which it counts.
    QTest::newRow("token outside any group") << QByteArray("token=abc\n") << -1;
    QTest::newRow("token in another group") << QByteArray("[other]\ntoken=abc\n") << -1;
    // clang-format on
}

void TestSettings::damagedFilesMeanNoToken()
{
    QFETCH(QByteArray, userIni);
    write("user.ini", userIni);
    // conf.ini is damaged as well, with a group header that is never closed, so the load has to
    // get through two bad files.
    write("conf.ini", "\xff\xfe garbage [model\nwzytj=1");
    QTEST(loadSettings(), "result");
}

void TestSettings::serviceSettings_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("confIni");
    QTest::addColumn<QByteArray>("baseUrl");
    QTest::addColumn<QByteArray>("downloadHost");
    QTest::newRow("defaults without conf.ini")
            << QByteArray() << QByteArray("http://127.0.0.1:18888") << QByteArray("127.0.0.1");
    QTest::newRow("configured, trailing slash dropped")
            << QByteArray("[service]\nbaseurl=http://10.0.0.5:18888/\nappdownloadhost=dl.example\n")
            << QByteArray("http://10.0.0.5:18888") << QByteArray("dl.example");
    QTest::newRow("empty values keep defaults")
            << QByteArray("[service]\nbaseurl=\nappdownloadhost=\n")
            << QByteArray("http://127.0.0.1:18888") << QByteArray("127.0.0.1");
    // clang-format on
}

void TestSettings::serviceSettings()
{
    QFETCH(QByteArray, confIni);
    if (!confIni.isEmpty())
        write("conf.ini", confIni);
    serverBaseUrl = "http://127.0.0.1:18888";
    appDownloadHost = "127.0.0.1";
    loadServiceSettings();
    QTEST(serverBaseUrl, "baseUrl");
    QTEST(appDownloadHost, "downloadHost");
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
