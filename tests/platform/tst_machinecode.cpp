/*
 * Checks the machine code computed from the helper's identifiers: its shape and repeatability with
 * this computer's real sources, and its exact value with a fixed machine id. The fixed rows steer
 * the helper through environment variables of this process, which cleanup() removes after each
 * test function and data row so that they cannot leak into another test.
 */
#include "core/MachineCode.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

// computeMachineCode runs the veskar-hwid copied beside this test, as the client runs its own.
class TestMachineCode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void onThisComputer();
    void fixedSources_data();
    void fixedSources();

private:
    QTemporaryDir m_dir;
};

namespace {

const QByteArray missing = "<missing>";

// Returns the code itself when the shape is wrong, so a failed comparison with "ok" prints the
// offending value.
QByteArray codeShape(const char *code)
{
    const QRegularExpression shape("\\A[0-9A-F]{32}\\z");
    return shape.match(QString::fromLatin1(code)).hasMatch() ? QByteArray("ok") : QByteArray(code);
}

} // namespace

void TestMachineCode::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + "/veskar-hwid"));
}

void TestMachineCode::cleanup()
{
    qunsetenv("VESKAR_HWID_MACHINE_ID");
    qunsetenv("VESKAR_HWID_CPUID");
}

void TestMachineCode::onThisComputer()
{
    char first[260] = {};
    // Skips only where there is no machine id either. If there is one and the computation fails,
    // the buffer stays empty and the shape check below reports it.
    if (!computeMachineCode(first) && !QFile::exists("/etc/machine-id"))
        QSKIP("this computer has no hardware identifier to read");
    QCOMPARE(codeShape(first), QByteArray("ok"));
    char second[260] = {};
    QVERIFY(computeMachineCode(second));
    QCOMPARE(QByteArray(second), QByteArray(first));
}

void TestMachineCode::fixedSources_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("machine");
    QTest::addColumn<QByteArray>("code"); // empty: no code

    // Pinned: a changed salt or message layout would give every café a new machine code.
    QTest::newRow("machine id") << QByteArray("3d1219c7c4c5404aaa1f6d2a48adfda4\n")
                                << QByteArray("A1C44D5D55AE86BC36D47C148FFD8F86");
    QTest::newRow("no machine id") << missing << QByteArray();
    // clang-format on
}

void TestMachineCode::fixedSources()
{
    QFETCH(QByteArray, machine);
    QFETCH(QByteArray, code);

    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QFile file(path);
    if (machine != missing && file.open(QIODevice::WriteOnly))
        file.write(machine);
    // Flushes the content to disk before the helper, another process, reads it.
    file.close();
    qputenv("VESKAR_HWID_MACHINE_ID", QFile::encodeName(path));
    qputenv("VESKAR_HWID_CPUID", "0");

    char out[260];
    // The filler makes stray writes visible. On failure all 260 bytes must still be '#'; on
    // success the comparison holds only if the function wrote its own terminating zero.
    std::memset(out, '#', sizeof out);
    QCOMPARE(computeMachineCode(out), !code.isEmpty());
    if (code.isEmpty())
        QCOMPARE(QByteArray(out, sizeof out), QByteArray(sizeof out, '#'));
    else
        QCOMPARE(QByteArray(out), code);
}

QTEST_GUILESS_MAIN(TestMachineCode)
#include "tst_machinecode.moc"
