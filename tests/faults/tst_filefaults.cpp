#include "core/ProcessValues.h"
#include "login/QLoginDialog.h"
#include "mainwindow/Veskar.h"
#include "tests/support/DevService.h"
#include "tests/support/FrozenFolder.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/SmallDisk.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const char machine[] = "0123456789ABCDEF0123456789ABCDEF";
const QByteArray userIni = "[netbar]\ntoken=LEGACY-TOKEN\ntitle=Cafe\n";

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Reads the process's output into `seen` until `text` has appeared `times` times in all.
bool waitForOutput(QProcess &process, QByteArray &seen, const QByteArray &text, int times = 1)
{
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        seen += process.readAll();
        if (seen.count(text) >= times)
            return true;
    }
    return false;
}

} // namespace

// The client in a working directory it cannot write to, and on a disk that is full. Each case
// ends with the window working, the operator told what could not be kept, and no file that
// was there before damaged.
class TestFileFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clientRunsInAReadOnlyFolder();
    void acceptedLoginIsStoredOnceTheFolderIsWritable_data();
    void acceptedLoginIsStoredOnceTheFolderIsWritable();
    void verificationGivesItsVerdictWithoutPhotoFiles_data();
    void verificationGivesItsVerdictWithoutPhotoFiles();

private:
    QString path(const char *name) const { return dir->filePath(name); }
    void loginUpToTheAcceptedReply(QLoginDialog &dialog);

    DevService service;
    std::unique_ptr<QTemporaryDir> dir;
};

void TestFileFaults::initTestCase()
{
    QVERIFY(service.start());
}

void TestFileFaults::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QVERIFY(QDir::setCurrent(dir->path()));
    QDir(dir->path()).mkpath("config");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
    serverBaseUrl = service.baseUrl();
    verificationBusy = false;
}

void TestFileFaults::cleanup()
{
    QDir::setCurrent(QDir::rootPath());
    dir.reset();
}

void TestFileFaults::clientRunsInAReadOnlyFolder()
{
    QVERIFY(write(path("user.ini"), userIni));
    QVERIFY(write(path("conf.ini"), "[service]\nbaseurl=" + service.baseUrl() + "\n"));
    FrozenFolder frozen(dir->path());
    if (!frozen.frozen())
        QSKIP("the folder cannot be made read-only here");

    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", path("config"));
    client.setProcessEnvironment(env);
    client.setWorkingDirectory(dir->path());
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(VESKAR_BIN_DIR "/veskar", {});
    QVERIFY(client.waitForStarted());
    QByteArray seen;
    // Shown, and answering the service on the first checks: nothing it cannot write stops it.
    QVERIFY2(waitForOutput(client, seen, "encodedString=", 3), seen.constData());
    QVERIFY(seen.contains("wzytj="));
    QCOMPARE(client.state(), QProcess::Running);
    client.kill();
    client.waitForFinished(5000);
    QCOMPARE(contents(path("user.ini")), userIni);
    QVERIFY(!QFile::exists(path("log.txt")));
}

// The operator's steps up to the moment the service accepts the SMS code.
void TestFileFaults::loginUpToTheAcceptedReply(QLoginDialog &dialog)
{
    const auto edit = [&](const char *name) { return dialog.findChild<QLineEdit *>(name); };
    auto *captcha = dialog.findChild<QLabel *>("label_code_image");
    QTRY_VERIFY_WITH_TIMEOUT(!captcha->pixmap(Qt::ReturnByValue).isNull(), 10000);
    const QString answer = service.admin("GET", "/dev/captcha").toObject()["answer"].toString();
    QTest::keyClicks(edit("lineEdit_account"), "demo");
    QTest::keyClicks(edit("lineEdit_password"), "demo1234");
    QTest::keyClicks(edit("lineEdit_image_code"), answer);
    auto *getCode = dialog.findChild<QPushButton *>("pushButton_getcode");
    QTest::mouseClick(getCode, Qt::LeftButton);
    // The countdown starts with the service's answer; an earlier case's code may still be listed.
    QTRY_VERIFY_WITH_TIMEOUT(getCode->text().startsWith("剩余"), 10000);
    QTest::keyClicks(edit("lineEdit_phone_code"), service.lastSmsCode());
}

void TestFileFaults::acceptedLoginIsStoredOnceTheFolderIsWritable_data()
{
    // clang-format off
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("read-only folder") << false;
    QTest::newRow("full disk") << true;
    // clang-format on
}

void TestFileFaults::acceptedLoginIsStoredOnceTheFolderIsWritable()
{
    QFETCH(bool, fullDisk);
    std::unique_ptr<SmallDisk> disk;
    if (fullDisk) {
        disk = std::make_unique<SmallDisk>(path("disk"));
        if (!disk->mounted())
            QSKIP("a small filesystem cannot be mounted here");
        QVERIFY(QDir::setCurrent(path("disk")));
    }
    const QString stored = QDir::current().filePath("user.ini");
    QVERIFY(write(stored, "[netbar]\ntitle=Cafe\n"));
    ModalAnswerer operatorAtDesk;
    QLoginDialog dialog(machine, nullptr);
    dialog.show();
    loginUpToTheAcceptedReply(dialog);
    auto *login = dialog.findChild<QPushButton *>("pushButton_login");

    std::unique_ptr<FrozenFolder> frozen;
    if (fullDisk) {
        QVERIFY(disk->fill());
    } else {
        frozen = std::make_unique<FrozenFolder>(dir->path());
        if (!frozen->frozen())
            QSKIP("the folder cannot be made read-only here");
    }
    QTest::mouseClick(login, Qt::LeftButton);
    QStringList shown;
    QTRY_VERIFY_WITH_TIMEOUT(!(shown += operatorAtDesk.take()).isEmpty(), 10000);
    QCOMPARE(shown, QStringList { "登录信息保存失败，请检查工作目录的权限和磁盘空间" });
    QCOMPARE(dialog.resultCode, 0);
    QVERIFY(dialog.isVisible());
    QCOMPARE(contents(stored), QByteArray("[netbar]\ntitle=Cafe\n"));

    // The operator makes room or fixes the folder and presses the button again: the login the
    // service accepted is kept, without a new SMS code.
    if (fullDisk)
        disk->makeRoom();
    else
        frozen->thaw();
    QTest::mouseClick(login, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.resultCode, 200, 10000);
    QVERIFY(operatorAtDesk.take().isEmpty());
    QSettings user(stored, QSettings::IniFormat);
    QVERIFY(user.value("netbar/token").toString().startsWith("vskp1:"));
}

void TestFileFaults::verificationGivesItsVerdictWithoutPhotoFiles_data()
{
    // clang-format off
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("read-only folder") << false;
    QTest::newRow("full disk") << true;
    // clang-format on
}

void TestFileFaults::verificationGivesItsVerdictWithoutPhotoFiles()
{
    QFETCH(bool, fullDisk);
    std::unique_ptr<SmallDisk> disk;
    if (fullDisk) {
        // Every write there fails as on a full disk. (Links to /dev/full in the photos' place
        // would not do: a link is replaced, never written through.)
        disk = std::make_unique<SmallDisk>(path("disk"));
        if (!disk->mounted())
            QSKIP("a small filesystem cannot be mounted here");
        QVERIFY(QDir::setCurrent(path("disk")));
    }
    // Short live capture steps; the photos of a QR customer come from the service.
    QVERIFY(write(QDir::current().filePath("conf.ini"), "[livesim]\ninterval=100\n"));
    netbarToken = service.activeToken(machine);
    QVERIFY(service.admin("POST", "/dev/points", "account=demo&points=100").isObject());
    QVERIFY(
        service
            .admin("POST", "/dev/qrcustomer", "name=%E8%B5%B5%E5%85%AD&idcard=11010519491231002X")
            .toObject()["ok"]
            .toBool());
    std::unique_ptr<FrozenFolder> frozen;
    if (fullDisk) {
        QVERIFY(disk->fill());
    } else {
        frozen = std::make_unique<FrozenFolder>(dir->path());
        if (!frozen->frozen())
            QSKIP("the folder cannot be made read-only here");
    }

    ModalAnswerer operatorAtDesk;
    Veskar window(machine, nullptr);
    window.show();
    window.check_client();
    auto *result = window.findChild<QLabel *>("label_result");
    QTRY_COMPARE_WITH_TIMEOUT(result->text(), QString("认证通过"), 20000);
    QVERIFY(!verificationBusy);
    QVERIFY(operatorAtDesk.take().isEmpty());
    QVERIFY(!QFileInfo("zp2.jpg").isFile());

    window.check_client();
    QTRY_COMPARE_WITH_TIMEOUT(
        window.findChild<QLabel *>("label_money")->text(), QString("99"), 10000);
}

QTEST_MAIN(TestFileFaults)
#include "tst_filefaults.moc"
