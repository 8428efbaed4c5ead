#include "platform/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestSecretStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void roundTrip_data();
    void roundTrip();
    void twoProtectionsDiffer();
    void legacyPlainValueUnchanged();
    void undecryptable_data();
    void undecryptable();
    void keyFileIsPrivateAndKept();
    void damagedKeyFile_data();
    void damagedKeyFile();
    void defaultKeyDirectory();

private:
    QString keyDirectory() const { return m_dir->filePath("config/veskar"); }
    QString keyFile() const { return keyDirectory() + "/secret.key"; }

    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

const QByteArray token = "3f9a7c2e-netbar-token-0042";

} // namespace

void TestSecretStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSecretStore::roundTrip_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("token") << token;
    QTest::newRow("utf-8 text") << QString("令牌-网吧").toUtf8();
    QTest::newRow("long") << QByteArray(4096, 'x');
    QTest::newRow("empty") << QByteArray();
}

void TestSecretStore::roundTrip()
{
    QFETCH(QByteArray, plain);
    const QByteArray stored = createSecretStore(keyDirectory())->protect(plain);
    QVERIFY(stored.startsWith("vskp1:"));
    if (!plain.isEmpty())
        QVERIFY(!stored.contains(plain));
    // A later start reads it with a store of its own.
    QCOMPARE(createSecretStore(keyDirectory())->unprotect(stored), plain);
}

void TestSecretStore::twoProtectionsDiffer()
{
    auto store = createSecretStore(keyDirectory());
    const QByteArray first = store->protect(token);
    const QByteArray second = store->protect(token);
    QVERIFY(first != second);
    QCOMPARE(store->unprotect(second), token);
}

void TestSecretStore::legacyPlainValueUnchanged()
{
    auto store = createSecretStore(keyDirectory());
    QCOMPARE(store->unprotect(token), token);
    QCOMPARE(store->unprotect(QByteArray()), QByteArray());
    QVERIFY(!QFile::exists(keyFile())); // reading never creates a key
}

void TestSecretStore::undecryptable_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("one byte of the ciphertext changed") << "tamper";
    QTest::newRow("cut short") << "truncate";
    QTest::newRow("not base64") << "garbage";
    QTest::newRow("mark alone") << "mark";
    QTest::newRow("key of another directory") << "otherkey";
    QTest::newRow("key file removed") << "nokey";
}

void TestSecretStore::undecryptable()
{
    QFETCH(QString, change);
    QByteArray stored = createSecretStore(keyDirectory())->protect(token);
    QByteArray sealed = QByteArray::fromBase64(stored.mid(6));
    QString directory = keyDirectory();
    if (change == "tamper") {
        sealed[14] = char(sealed[14] ^ 0x01);
        stored = "vskp1:" + sealed.toBase64();
    } else if (change == "truncate") {
        stored = "vskp1:" + sealed.left(20).toBase64();
    } else if (change == "garbage") {
        stored = "vskp1:*not~base64*";
    } else if (change == "mark") {
        stored = "vskp1:";
    } else if (change == "otherkey") {
        directory = m_dir->filePath("other");
        QVERIFY(!createSecretStore(directory)->protect(token).isEmpty());
    } else {
        QVERIFY(QFile::remove(keyFile()));
    }
    QCOMPARE(createSecretStore(directory)->unprotect(stored), QByteArray());
}

void TestSecretStore::keyFileIsPrivateAndKept()
{
    auto store = createSecretStore(keyDirectory());
    const QByteArray stored = store->protect(token);
    QFile key(keyFile());
    QCOMPARE(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(key.size(), 32);
    QVERIFY(key.open(QIODevice::ReadOnly));
    const QByteArray keyBytes = key.readAll();
    QVERIFY(!createSecretStore(keyDirectory())->protect("other").isEmpty());
    QVERIFY(key.seek(0));
    QCOMPARE(key.readAll(), keyBytes);
    QCOMPARE(QDir(keyDirectory()).entryList(QDir::Files), QStringList{"secret.key"});
}

void TestSecretStore::damagedKeyFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("too short") << QByteArray(10, 'k') << false;
    QTest::newRow("too long") << QByteArray(33, 'k') << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("unreadable") << QByteArray(32, 'k') << true;
}

// Nothing can be protected or read back, and the file is left for the operator to look at:
// replacing it would lose every token stored with it.
void TestSecretStore::damagedKeyFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, unreadable);
    auto store = createSecretStore(keyDirectory());
    const QByteArray stored = store->protect(token);
    QFile key(keyFile());
    QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.write(content);
    key.close();
    if (unreadable) {
        QVERIFY(key.setPermissions({}));
        if (key.open(QIODevice::ReadOnly))
            QSKIP("file modes do not stop this user (root) from reading");
    }

    QCOMPARE(store->protect(token), QByteArray());
    QCOMPARE(store->unprotect(stored), QByteArray());
    key.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(key.open(QIODevice::ReadOnly));
    QCOMPARE(key.readAll(), content);
}

void TestSecretStore::defaultKeyDirectory()
{
    QStandardPaths::setTestModeEnabled(true); // keeps the user's own configuration out of it
    const QString directory =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/veskar";
    const bool existed = QFile::exists(directory + "/secret.key");
    auto store = createSecretStore();
    QCOMPARE(store->unprotect(store->protect(token)), token);
    QVERIFY(QFile::exists(directory + "/secret.key"));
    if (!existed)
        QDir(directory).removeRecursively();
    QStandardPaths::setTestModeEnabled(false);
}

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
