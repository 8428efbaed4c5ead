#include "app/TokenKeyCheck.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/StdoutCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// The check before the login dialog, with the key folder of a temporary configuration home.
class TestTokenKeyCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void beforeLogin_data();
    void beforeLogin();

private:
    QString keyFolder() const { return m_dir->filePath("config/veskar"); }
    QString keyFile() const { return keyFolder() + "/secret.key"; }

    QTemporaryDir m_base;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTokenKeyCheck::initTestCase()
{
    QVERIFY(m_base.isValid());
    // File modes do not stop root: play an operator account, as at a café's desk, in a folder
    // made over to it (TMPDIR may be closed to others).
    if (geteuid() == 0) {
        const QByteArray base = QFile::encodeName(m_base.path());
        if (chown(base.constData(), 65534, 65534) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            QSKIP("cannot leave the root account");
    }
    qputenv("TMPDIR", QFile::encodeName(m_base.path())); // also for the captured output
}

void TestTokenKeyCheck::init()
{
    m_dir = std::make_unique<QTemporaryDir>(m_base.filePath("case-XXXXXX"));
    QVERIFY(m_dir->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("config")));
}

void TestTokenKeyCheck::beforeLogin_data()
{
    // clang-format off
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("said"); // the line on standard output, before the path

    QTest::newRow("no key yet") << "missing" << true << "";
    QTest::newRow("damaged key") << "damaged" << true << "damaged token key kept as=";
    QTest::newRow("unreadable key") << "unreadable" << false << "token key unreadable=";
    QTest::newRow("key folder not writable") << "locked" << false << "token key not writable=";
    // clang-format on
}

void TestTokenKeyCheck::beforeLogin()
{
    QFETCH(QString, state);
    QFETCH(bool, ready);
    QFETCH(QString, said);
    QVERIFY(QDir().mkpath(keyFolder()));
    QFile key(keyFile());
    if (state == "damaged" || state == "unreadable") {
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write(state == "damaged" ? "short" : QByteArray(32, 'k'));
        key.close();
    }
    if (state == "unreadable")
        QVERIFY(key.setPermissions({}));
    if (state == "locked")
        QVERIFY(QFile::setPermissions(keyFolder(), QFile::ReadOwner | QFile::ExeOwner));

    ModalAnswerer answerer;
    StdoutCapture out;
    QCOMPARE(tokenKeyReady(), ready);
    const QStringList boxes = answerer.take();
    QFile::setPermissions(keyFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    if (ready) {
        QCOMPARE(boxes, QStringList());
        QCOMPARE(QFileInfo(keyFile()).size(), 32);
    } else {
        // Named, so the operator knows which file to look at.
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(keyFile()), qPrintable(boxes.first()));
    }
    QCOMPARE(out.text().contains("token key"), !said.isEmpty());
    if (!said.isEmpty())
        QVERIFY2(out.text().contains(said.toUtf8() + keyFile().toUtf8()), out.text().constData());
    if (state == "unreadable") {
        QVERIFY(key.setPermissions(QFile::ReadOwner));
        QVERIFY(key.open(QIODevice::ReadOnly));
        QCOMPARE(key.readAll(), QByteArray(32, 'k'));
    }
}

QTEST_MAIN(TestTokenKeyCheck)
#include "tst_tokenkeycheck.moc"
