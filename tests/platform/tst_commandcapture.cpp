/*
 * Tests how an identifier is cut out of wmic-style output, first on fixed byte arrays and then on
 * the output of real child processes. The extract rows pin the parsing rules of
 * extractAfterMarker; the run rows pin how runCommandCapture copes with pauses, time-outs, endless
 * output and commands that cannot start. initTestCase must come first, because it publishes
 * through the environment the machine id that the veskar-hwid row expects back. Both tests hand
 * over a zeroed buffer of identifierBufferSize bytes and also compare what was left in it.
 */
#include "platform/CommandCapture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

class TestCommandCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void extract_data();
    void extract();
    void run_data();
    void run();

private:
    QTemporaryDir m_sources;
};

namespace {

const QByteArray uuid = "4C4C4544-0042-3510-8052-B4C04F4E3332";

// One line as wmic prints it, padded with spaces to the column width: wmicLine("UUID", 6) gives
// "UUID", two spaces and "\r\r\n". The width must not be smaller than the text.
QByteArray wmicLine(const QByteArray &text, int width)
{
    return text + QByteArray(width - text.size(), ' ') + "\r\r\n";
}

// Milliseconds, on either side of the 5 s time-out that run() passes. A command that ends by
// itself fails at 4000 if the capture sat out the time-out; 10000 leaves slack for stopping a
// command, yet lies well below the 30 s sleep in the rows.
constexpr int endsByItself = 4000;
constexpr int stoppedAtTimeOut = 10000;

QStringList shell(const QString &script)
{
    return { QStringLiteral("/bin/sh"), QStringLiteral("-c"), script };
}

} // namespace

void TestCommandCapture::initTestCase()
{
    QVERIFY(m_sources.isValid());
    const QString machineId = m_sources.filePath("machine-id");
    QFile file(machineId);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Turns the UUID into the form of a machine-id file, 4c4c4544004235108052b4c04f4e3332 and a
    // line break. The helper has to restore the dashes and capitals. The copy is needed because
    // replace() works in place.
    file.write(QByteArray(uuid).replace('-', "").toLower() + '\n');
    file.close();
    qputenv("VESKAR_HWID_MACHINE_ID", QFile::encodeName(machineId));
}

void TestCommandCapture::extract_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("captured");
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("wmic uuid") << wmicLine("UUID", 38) + wmicLine(uuid, 38) + "\r\r\n"
                               << QByteArray("UUID") << true << uuid;
    // Values on several lines are joined with nothing between them; padding and line ends are
    // dropped.
    QTest::newRow("two processor lines")
        << wmicLine("ProcessorId", 18) + wmicLine("BFEBFBFF000306C3", 18)
               + wmicLine("BFEBFBFF000306C4", 18)
        << QByteArray("ProcessorId") << true << QByteArray("BFEBFBFF000306C3BFEBFBFF000306C4");
    QTest::newRow("no marker") << QByteArray("Invalid query\r\n") << QByteArray("UUID") << false
                               << QByteArray();
    QTest::newRow("marker in other case") << wmicLine("uuid", 38) + wmicLine(uuid, 38)
                                          << QByteArray("UUID") << false << QByteArray();
    QTest::newRow("heading without value") << wmicLine("UUID", 6) + "\r\r\n" << QByteArray("UUID")
                                           << true << QByteArray();
    // The skip of marker length plus one reaches past the end of the input here; that counts as
    // found, with an empty text.
    QTest::newRow("marker at the very end") << QByteArray("noise UUID") << QByteArray("UUID")
                                            << true << QByteArray();
    QTest::newRow("text before the heading")
        << QByteArray("Node,x\r\n") + wmicLine("UUID", 38) + wmicLine(uuid, 38)
        << QByteArray("UUID") << true << uuid;
    // This row and the next mark the limit: one byte of the buffer stays reserved for the
    // terminating zero, and a text that is too long is refused, not shortened.
    QTest::newRow("259 characters fit") << wmicLine("UUID", 6) + QByteArray(259, 'A') + "\r\r\n"
                                        << QByteArray("UUID") << true << QByteArray(259, 'A');
    QTest::newRow("260 characters do not fit")
        << wmicLine("UUID", 6) + QByteArray(260, 'A') + "\r\r\n" << QByteArray("UUID") << false
        << QByteArray();
    // clang-format on
}

void TestCommandCapture::extract()
{
    QFETCH(QByteArray, captured);
    QFETCH(QByteArray, marker);
    QFETCH(bool, found);
    QFETCH(QByteArray, text);

    // Steps over the marker and the one character behind it, 5 for "UUID".
    const int skip = marker.size() + 1;
    char out[identifierBufferSize] = {};
    QCOMPARE(
        extractAfterMarker(captured, marker.constData(), skip, out, identifierBufferSize), found);
    QCOMPARE(QByteArray(out), text);
    // Untouched past the text (and wholly on failure): the caller's zeros terminate it.
    QCOMPARE(QByteArray(out + text.size(), identifierBufferSize - text.size()),
        QByteArray(identifierBufferSize - text.size(), '\0'));
}

void TestCommandCapture::run_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("text");
    // The longest a capture may take: a command that ends is read to its end, not to the 5 s
    // time-out; one that goes on is stopped at the time-out, not waited for.
    QTest::addColumn<int>("withinMs");

    QTest::newRow("veskar-hwid")
        << QStringList{VESKAR_BIN_DIR "/veskar-hwid", "csproduct", "get", "UUID"} << true << uuid
        << endsByItself;
    // The value arrives in two pieces half a second apart, so the first read must not be taken for
    // the whole. The doubled backslashes leave the escapes for the shell's printf to interpret.
    QTest::newRow("value after a pause")
        << shell("printf 'UUID  \\r\\r\\n12'; sleep 0.5; printf '34  \\r\\r\\n'") << true
        << QByteArray("1234") << endsByItself;
    QTest::newRow("heading after a pause")
        << shell("sleep 0.5; printf 'UUID  \\r\\r\\nAB\\r\\r\\n'") << true << QByteArray("AB")
        << endsByItself;
    QTest::newRow("standard error")
        << shell("printf 'UUID  \\r\\r\\nAB\\r\\r\\n' >&2") << true << QByteArray("AB")
        << endsByItself;
    // What was printed before the time-out still counts. exec puts sleep in the shell's place, so
    // stopping the process leaves no child behind.
    QTest::newRow("still running after 5 s")
        << shell("printf 'UUID  \\r\\r\\nAB\\r\\r\\n'; exec sleep 30") << true << QByteArray("AB")
        << stoppedAtTimeOut;
    // Output that outgrows the buffer must end the capture as a failure well before the time-out.
    QTest::newRow("endless output")
        << shell("printf 'UUID  \\r\\r\\n'; exec yes") << false << QByteArray() << endsByItself;
    QTest::newRow("no marker") << shell("echo 'Invalid class'") << false << QByteArray()
                               << endsByItself;
    QTest::newRow("not runnable")
        << QStringList{"/nonexistent/veskar-hwid", "csproduct", "get", "UUID"} << false
        << QByteArray() << endsByItself;
    // clang-format on
}

void TestCommandCapture::run()
{
    QFETCH(QStringList, command);
    QFETCH(bool, found);
    QFETCH(QByteArray, text);
    QFETCH(int, withinMs);

    char out[identifierBufferSize] = {};
    QElapsedTimer clock;
    clock.start();
    // The last argument is the time-out in seconds.
    QCOMPARE(runCommandCapture(out, command, "UUID", 5), found);
    QVERIFY2(clock.elapsed() < withinMs, qPrintable(QString::number(clock.elapsed()) + " ms"));
    QCOMPARE(QByteArray(out), text);
}

QTEST_GUILESS_MAIN(TestCommandCapture)
#include "tst_commandcapture.moc"
