#include "platform/SecretStore.h"

#include <QtTest>

// DPAPI's protection of the operator token, as user.ini keeps it.
class TestSecretStoreWindows : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void changedValueGivesNothing_data();
    void changedValueGivesNothing();
    void plainValueIsTakenAsItIs();

private:
    std::unique_ptr<SecretStore> store = createSecretStore();
};

void TestSecretStoreWindows::roundTrip()
{
    QCOMPARE(store->prepareKey().state, SecretStore::KeyState::Ready);
    const QByteArray token = "8f0c2a61-token";
    const QByteArray stored = store->protect(token);
    QVERIFY(stored.startsWith("vskd1:"));
    QVERIFY(!stored.contains(token));
    QVERIFY(!QByteArray::fromBase64(stored.mid(6)).contains(token));
    QCOMPARE(store->unprotect(stored), token);
}

void TestSecretStoreWindows::changedValueGivesNothing_data()
{
    // clang-format off
    QTest::addColumn<int>("flipped"); // a byte of DPAPI's blob; negative from its end
    QTest::newRow("first byte") << 0;
    QTest::newRow("a middle byte") << 100;
    QTest::newRow("last byte") << -1;
    // clang-format on
}

void TestSecretStoreWindows::changedValueGivesNothing()
{
    QFETCH(int, flipped);
    QByteArray blob = QByteArray::fromBase64(store->protect("secret").mid(6));
    QVERIFY(blob.size() > 100);
    const int at = flipped < 0 ? blob.size() + flipped : flipped;
    blob[at] = char(blob[at] ^ 0x01);
    QCOMPARE(store->unprotect("vskd1:" + blob.toBase64()), QByteArray());
    QCOMPARE(store->unprotect("vskd1:*not base64*"), QByteArray());
}

void TestSecretStoreWindows::plainValueIsTakenAsItIs()
{
    // From an earlier installation, written before the token was protected.
    QCOMPARE(store->unprotect("plain-token"), QByteArray("plain-token"));
}

QTEST_GUILESS_MAIN(TestSecretStoreWindows)
#include "tst_secretstorewindows.moc"
