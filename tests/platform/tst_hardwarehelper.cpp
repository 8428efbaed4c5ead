/*
 * Runs the built veskar-hwid as a separate process and compares its output byte for byte with the
 * table layout of wmic. Each test prepares an environment that decides which sources the helper
 * can read, and runHelper returns exit code and both output channels. Fixed machine-id files give
 * exact expected values, while the tests on the computer's own machine id and on CPUID derive or
 * only outline theirs. A missing or malformed source is not an error for the helper: it prints the
 * heading alone and exits with 0.
 */
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// veskar-hwid must print exactly what wmic prints, whatever state its sources are in.
class TestHardwareHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void output_data();
    void output();
    void sameUuidForEveryUser();
    void processorFromCpuid();
    void badArguments_data();
    void badArguments();

private:
    QString source(const char *name, const QByteArray &content);
    QTemporaryDir m_dir;
};

namespace {

const QString helper = QStringLiteral(VESKAR_BIN_DIR "/veskar-hwid");
const QStringList uuidQuery = { "csproduct", "get", "UUID" };
const QStringList processorQuery = { "cpu", "get", "processorid" };
const QByteArray machineId = "3d1219c7c4c5404aaa1f6d2a48adfda4\n";
// Marks a row whose source file must not exist; source() compares against it and then creates
// nothing.
const QByteArray missing = "<missing>";

// Columns are two characters wider than their longest cell: 36 + 2 = 38 for a UUID, 16 + 2 = 18
// for a processor id. With no value the heading alone counts, giving 4 + 2 = 6 and 11 + 2 = 13.
QByteArray wmicLine(const QByteArray &text, int width)
{
    return text + QByteArray(width - text.size(), ' ') + "\r\r\n";
}

struct Run
{
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// A helper that does not start or does not finish within 5 s is reported as exit code -1, which
// none of the tests accepts. The channels stay separate so that usage text cannot mix with the
// table.
Run runHelper(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(helper, arguments);
    if (!process.waitForFinished(5000))
        return { -1, {}, {} };
    return { process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError() };
}

} // namespace

void TestHardwareHelper::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// A source file holding `content`, or a path to nothing.
QString TestHardwareHelper::source(const char *name, const QByteArray &content)
{
    // The row's tag is part of the file name, so rows do not see each other's files and a missing
    // source stays missing. This needs a data-driven test, as the tag comes from the current row.
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + name);
    if (content != missing) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }
    return path;
}

void TestHardwareHelper::output_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("query");
    QTest::addColumn<QByteArray>("machine");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("uuid from machine id") << uuidQuery << machineId
        << wmicLine("UUID", 38) + wmicLine("3D1219C7-C4C5-404A-AA1F-6D2A48ADFDA4", 38);
    QTest::newRow("no source") << uuidQuery << missing << wmicLine("UUID", 6);
    // 31 valid digits and a final Z: the right length alone is not enough.
    QTest::newRow("machine id garbage")
        << uuidQuery << QByteArray("3d1219c7c4c5404aaa1f6d2a48adfdaZ\n") << wmicLine("UUID", 6);
    // The length is given explicitly because the content holds a zero byte, at which a plain C
    // string would end.
    QTest::newRow("machine id binary")
        << uuidQuery << QByteArray("\x01\xff\x00zz", 5) << wmicLine("UUID", 6);
    QTest::newRow("machine id too short") << uuidQuery << QByteArray("3d1219c7\n")
                                          << wmicLine("UUID", 6);
    // The processor id is then the first 16 digits of the machine id, in capitals.
    QTest::newRow("processor from machine id")
        << processorQuery << machineId
        << wmicLine("ProcessorId", 18) + wmicLine("3D1219C7C4C5404A", 18);
    QTest::newRow("processor without source") << processorQuery << missing
                                              << wmicLine("ProcessorId", 13);
    // clang-format on
}

void TestHardwareHelper::output()
{
    QFETCH(QStringList, query);
    QFETCH(QByteArray, machine);
    QFETCH(QByteArray, expected);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VESKAR_HWID_MACHINE_ID", source("machine", machine));
    // Turns the CPUID source off; otherwise the processor rows would depend on the computer
    // running the test.
    environment.insert("VESKAR_HWID_CPUID", "0");
    const Run run = runHelper(query, environment);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, expected);
}

// Root reads the DMI product UUID and an operator account does not: both get the machine id.
void TestHardwareHelper::sameUuidForEveryUser()
{
    if (!QFile::exists("/etc/machine-id"))
        QSKIP("this computer has no machine id");
    const Run run = runHelper(uuidQuery, QProcessEnvironment::systemEnvironment());
    QFile file("/etc/machine-id");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray id = file.readLine().trimmed().toUpper();
    // The positions count the dashes already inserted, so they must go in ascending order: 8, then
    // 8 + 1 + 4 = 13, and so on.
    for (int dash : { 8, 13, 18, 23 })
        id.insert(dash, '-');
    QCOMPARE(run.out, wmicLine("UUID", 38) + wmicLine(id, 38));
}

void TestHardwareHelper::processorFromCpuid()
{
#if !defined(__i386__) && !defined(__x86_64__)
    QSKIP("CPUID is an x86 instruction");
#endif
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no machine id to fall back on, a value in the output can only come from CPUID. The
    // changed case of the arguments below also shows that the helper ignores it.
    environment.insert("VESKAR_HWID_MACHINE_ID", m_dir.filePath("nothing"));
    const Run run = runHelper({ "CPU", "GET", "ProcessorId" }, environment);
    QCOMPARE(run.exitCode, 0);
    // Both lines are 18 characters wide: 11 + 7 for the heading, 16 + 2 for the value. \z allows
    // nothing after the last line end, whereas $ would let a further line break pass.
    const QRegularExpression shape("\\AProcessorId {7}\r\r\n[0-9A-F]{16}  \r\r\n\\z");
    QVERIFY2(shape.match(QString::fromLatin1(run.out)).hasMatch(), run.out.constData());
}

void TestHardwareHelper::badArguments_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    QTest::newRow("other property") << QStringList{"cpu", "get", "name"};
    QTest::newRow("extra argument") << QStringList{"csproduct", "get", "UUID", "/value"};
    // clang-format on
}

void TestHardwareHelper::badArguments()
{
    QFETCH(QStringList, arguments);
    const Run run = runHelper(arguments, QProcessEnvironment::systemEnvironment());
    // Wrong usage differs from a missing source: exit code 2 and nothing on standard output.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.startsWith("usage: veskar-hwid"));
}

QTEST_GUILESS_MAIN(TestHardwareHelper)
#include "tst_hardwarehelper.moc"
