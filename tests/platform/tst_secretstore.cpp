/*
 * Checks the store that seals a login token with a key file and opens it again. Each case gets a
 * new temporary directory; protect() makes the key there on first use and returns marked text,
 * which unprotect() opens with the same key. The cases then change the stored text or the key file
 * between the two calls. Text that cannot be opened has to come back empty, while a value without
 * the mark comes back as it is.
 */
#include "platform/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    void protectRepairsDamagedKey();
    void unreadableKeyFile();
    void defaultKeyDirectory();

private:
    // Nothing creates this path in a new temporary directory, so the store has to make both levels
    // itself.
    QString keyDirectory() const { return m_dir->filePath("config/veskar"); }
    QString keyFile() const { return keyDirectory() + "/secret.key"; }

    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

const QByteArray token = "3f9a7c2e-netbar-token-0042";

} // namespace

void TestSecretStore::init()
{
    // Runs before each test function and each data row. Assigning the new directory destroys the
    // previous one, which deletes its files, so no key passes from one case to the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSecretStore::roundTrip_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("token") << token;
    QTest::newRow("utf-8 text") << QString("令牌-网吧").toUtf8();
    QTest::newRow("long") << QByteArray(4096, 'x');
    QTest::newRow("empty") << QByteArray();
    // clang-format on
}

void TestSecretStore::roundTrip()
{
    QFETCH(QByteArray, plain);
    const QByteArray stored = createSecretStore(keyDirectory())->protect(plain);
    QVERIFY(stored.startsWith("vskp1:"));
    // Every byte array contains the empty one, so this check would fail for the empty row.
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
    // Equal input must not give equal output, so two stored values do not show that they hold the
    // same token.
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
    // clang-format off
    QTest::addColumn<QString>("change");
    QTest::newRow("one byte of the ciphertext changed") << "tamper";
    QTest::newRow("cut short") << "truncate";
    QTest::newRow("not base64") << "garbage";
    QTest::newRow("mark alone") << "mark";
    QTest::newRow("key of another directory") << "otherkey";
    QTest::newRow("key file removed") << "nokey";
    // clang-format on
}

void TestSecretStore::undecryptable()
{
    QFETCH(QString, change);
    QByteArray stored = createSecretStore(keyDirectory())->protect(token);
    // The mark "vskp1:" is six characters long; what follows it is the base64 text of the sealed
    // bytes.
    QByteArray sealed = QByteArray::fromBase64(stored.mid(6));
    QString directory = keyDirectory();
    if (change == "tamper") {
        // Flipping the lowest bit changes the byte whatever its value was, so the row cannot by
        // chance leave the text intact.
        sealed[14] = char(sealed[14] ^ 0x01);
        stored = "vskp1:" + sealed.toBase64();
    } else if (change == "truncate") {
        // 20 bytes are fewer than the 26 of the token itself, yet they are still valid base64
        // under the right mark.
        stored = "vskp1:" + sealed.left(20).toBase64();
    } else if (change == "garbage") {
        // QByteArray::fromBase64() skips characters outside its alphabet by default, so a plain
        // decode of this would still give some bytes.
        stored = "vskp1:*not~base64*";
    } else if (change == "mark") {
        stored = "vskp1:";
    } else if (change == "otherkey") {
        directory = m_dir->filePath("other");
        // Protecting something there creates a key, so unprotect() meets a usable key that is the
        // wrong one, not a missing one.
        QVERIFY(!createSecretStore(directory)->protect(token).isEmpty());
    } else {
        QVERIFY(QFile::remove(keyFile()));
    }
    // Empty, not the stored text: the mark is what separates these values from legacy plain ones,
    // which are handed back unchanged.
    QCOMPARE(createSecretStore(directory)->unprotect(stored), QByteArray());
}

void TestSecretStore::keyFileIsPrivateAndKept()
{
    auto store = createSecretStore(keyDirectory());
    const QByteArray stored = store->protect(token);
    QFile key(keyFile());
    // Qt reports the rights of the current user beside those of the owner. With the user bits
    // masked out, exactly mode 0600 must remain.
    QCOMPARE(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
        QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(key.size(), 32);
    QVERIFY(key.open(QIODevice::ReadOnly));
    const QByteArray keyBytes = key.readAll();
    // A second store on the same directory has to take up the existing key; a new one would make
    // every token stored before unreadable.
    QVERIFY(!createSecretStore(keyDirectory())->protect("other").isEmpty());
    QVERIFY(key.seek(0));
    QCOMPARE(key.readAll(), keyBytes);
    QCOMPARE(QDir(keyDirectory()).entryList(QDir::Files), QStringList { "secret.key" });
}

void TestSecretStore::damagedKeyFile_data()
{
    // clang-format off
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QByteArray>("content");
    // A key is 32 bytes long, so 10 and 33 fall on either side of the one accepted length.
    QTest::newRow("too short") << "file" << QByteArray(10, 'k');
    QTest::newRow("too long") << "file" << QByteArray(33, 'k');
    QTest::newRow("empty") << "file" << QByteArray();
    QTest::newRow("zeroed") << "file" << QByteArray(32, '\0');
    QTest::newRow("a folder") << "folder" << QByteArray();
    QTest::newRow("dangling link") << "link" << QByteArray();
    // clang-format on
}

// A file that cannot be a key is kept under another name and a new key is made, so the next
// login can store its token.
void TestSecretStore::damagedKeyFile()
{
    QFETCH(QString, damage);
    QFETCH(QByteArray, content);
    auto store = createSecretStore(keyDirectory());
    const QByteArray stored = store->protect(token);
    // The good key has to go first: neither a folder nor a link can be created under a name in
    // use.
    QVERIFY(QFile::remove(keyFile()));
    if (damage == "folder") {
        QVERIFY(QDir().mkpath(keyFile()));
    } else if (damage == "link") {
        QVERIFY(QFile::link(m_dir->filePath("nowhere"), keyFile()));
    } else {
        // The file closes at the end of this block, so the content is on disk before prepareKey()
        // looks at it.
        QFile key(keyFile());
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write(content);
    }

    const SecretStore::KeyCheck check = store->prepareKey();
    QCOMPARE(int(check.state), int(SecretStore::KeyState::Ready));
    QCOMPARE(check.keyFile, keyFile());
    QVERIFY(check.movedAside.startsWith(keyFile() + ".damaged-"));
    const QFileInfo kept(check.movedAside);
    if (damage == "folder")
        QVERIFY(kept.isDir());
    else if (damage == "link")
        QVERIFY(kept.isSymLink());
    else {
        QFile file(check.movedAside);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
    QCOMPARE(QFileInfo(keyFile()).size(), 32);
    QCOMPARE(store->unprotect(stored), QByteArray()); // that token went with the old key
    QCOMPARE(store->unprotect(store->protect(token)), token);

    // Damaged again: a second copy is kept beside the first.
    QVERIFY(QFile::resize(keyFile(), 3));
    // The name has to differ from the first one, or the second copy would take the place of the
    // first.
    const QString second = createSecretStore(keyDirectory())->prepareKey().movedAside;
    QVERIFY(!second.isEmpty() && second != check.movedAside);
    // exists() follows a link, so for the dangling one only isSymLink() can be true.
    QVERIFY(kept.exists() || kept.isSymLink());
}

// protect() makes the key ready itself, so a login stores its token after a damage too.
void TestSecretStore::protectRepairsDamagedKey()
{
    // No store has run yet in this case, and opening a file does not create its folder.
    QVERIFY(QDir().mkpath(keyDirectory()));
    QFile key(keyFile());
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.write("not a key");
    // Closing writes out the buffered nine bytes, so the store finds the damaged key and not an
    // empty file.
    key.close();
    auto store = createSecretStore(keyDirectory());
    QCOMPARE(store->unprotect(store->protect(token)), token);
    QCOMPARE(QDir(keyDirectory()).entryList({ "secret.key.damaged-*" }, QDir::Files).size(), 1);
}

// An existing key that cannot be read is left alone: it may hold the tokens of this user.
void TestSecretStore::unreadableKeyFile()
{
    auto store = createSecretStore(keyDirectory());
    const QByteArray stored = store->protect(token);
    QFile key(keyFile());
    // Mode 000: the file is still there with its right content, but its owner may not open it.
    QVERIFY(key.setPermissions({}));
    if (key.open(QIODevice::ReadOnly))
        QSKIP("file modes do not stop this user (root) from reading");

    QCOMPARE(int(store->prepareKey().state), int(SecretStore::KeyState::Unreadable));
    // Both calls fail with an empty result. A new key here would cut the user off from tokens
    // sealed with the old one.
    QCOMPARE(store->protect(token), QByteArray());
    QCOMPARE(store->unprotect(stored), QByteArray());
    // QDir::System adds dangling links and special files to the list, so a key moved aside in such
    // a form would show too.
    QCOMPARE(
        QDir(keyDirectory()).entryList(QDir::Files | QDir::System), QStringList { "secret.key" });
    // With the rights back, the same store opens the old token: the key was not replaced, and the
    // earlier failure is not remembered.
    key.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(store->unprotect(stored), token);
}

void TestSecretStore::defaultKeyDirectory()
{
    QStandardPaths::setTestModeEnabled(true); // keeps the user's own configuration out of it
    const QString directory
        = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/veskar";
    // Noted before the store runs, so that the clean-up below removes the folder only when this
    // test put the key there.
    const bool existed = QFile::exists(directory + "/secret.key");
    auto store = createSecretStore();
    QCOMPARE(store->unprotect(store->protect(token)), token);
    QVERIFY(QFile::exists(directory + "/secret.key"));
    if (!existed)
        QDir(directory).removeRecursively();
    // The mode holds for the whole process, so it is switched back for whatever runs next.
    QStandardPaths::setTestModeEnabled(false);
}

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
