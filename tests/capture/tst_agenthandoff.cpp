/*
 * Checks the handoff record byte by byte after it has crossed the local socket, then how the
 * channel behaves when the agent answers, is absent, runs as another user or stays silent. A fresh
 * AgentProcess is made for each test; where one is needed, it is started before the channel opens
 * the agent's name. The layout rows go through sendAndReadBack(), which returns the agent's JSON
 * line, and its hex dump is cut at fixed offsets. The expected fields are built here without
 * AgentRecord, so a mistake in its layout shows.
 */
#include "capture/handoff/AgentRecord.h"
#include "platform/AgentChannel.h"
#include "tests/support/AgentProcess.h"
#include "tests/support/StdoutCapture.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString agentName = QStringLiteral("QCODE_DIALOG_AGENT");

QByteArray gbk(const QString &text)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

// The bytes a text field must hold: the text, then zeros up to the field's size.
QByteArray field(const QByteArray &bytes, int size)
{
    // The text must not be longer than size: a negative count adds no padding, so the result would
    // exceed the field. 张三 with size 20 gives 4 bytes and 16 zeros.
    return bytes + QByteArray(size - bytes.size(), '\0');
}

} // namespace

// The handoff record built by the client, sent over the real local socket and read back by
// veskar-agent, which decodes it on its own.
class TestAgentHandoff : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init() and cleanup() around each data row too, so no row sees another row's
    // records.
    void init();
    void cleanup();
    void recordIsReadBackByTheAgent_data();
    void recordIsReadBackByTheAgent();
    void agentAnswerIsReturned();
    void noAgentIsReportedAtOnce();
    void agentOfAnotherUserIsRefused();
    void hungAgentCostsTheBoundWithoutFreezing();

private:
    QJsonObject sendAndReadBack(const AgentRecord &record);

    std::unique_ptr<AgentProcess> agent;
};

void TestAgentHandoff::init()
{
    agent = std::make_unique<AgentProcess>();
}

void TestAgentHandoff::cleanup()
{
    agent.reset();
}

QJsonObject TestAgentHandoff::sendAndReadBack(const AgentRecord &record)
{
    const auto channel = createAgentChannel();
    // send() returns an optional, so the test here is whether an answer came at all; an answer of
    // 0 counts as success. Any failure gives an empty object, which the caller must check.
    if (!channel->open(agentName) || !channel->send(AgentRecord::messageTag, record.bytes()))
        return {};
    if (!agent->waitForRecords(1))
        return {};
    return agent->records().constLast();
}

void TestAgentHandoff::recordIsReadBackByTheAgent_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("idNumber");
    QTest::addColumn<QString>("cardPath");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QByteArray>("nameField");   // the 20 bytes expected at offset 0
    QTest::addColumn<QByteArray>("idField");     // the 20 bytes expected at offset 24
    QTest::addColumn<QByteArray>("cardField");   // the 256 bytes expected at offset 164
    QTest::addColumn<qint64>("storedTime");

    const QString card = QStringLiteral("/srv/veskar/zp1.jpg");
    const QString eleven = QString(11, QChar(0x5F20)); // 张 x 11: 22 bytes in GBK
    const QString longPath = QLatin1Char('/') + QString(300, QLatin1Char('p'));

    QTest::newRow("two-character name, 18-character number")
        << "张三" << "11010519491231002X" << card << qint64(1700000000)
        << field("\xD5\xC5\xC8\xFD", 20) << field("11010519491231002X", 20)
        << field(card.toLatin1(), 256) << qint64(1700000000);
    QTest::newRow("manual entry: no card path")
        << "李四" << "123456789012345677" << QString() << qint64(1)
        << field(gbk("李四"), 20) << field("123456789012345677", 20)
        << QByteArray(256, '\0') << qint64(1);
    // Eleven characters need 22 bytes; the ten that are kept take exactly 20, so a reader of this
    // field must stop at its size.
    QTest::newRow("overlong name fills the field, no terminator")
        << eleven << "000000000000000001" << card << qint64(2)
        << gbk(eleven.left(10)) << field("000000000000000001", 20)
        << field(card.toLatin1(), 256) << qint64(2);
    // The letter takes one byte and nine characters take 18, which makes 19. A tenth would need
    // bytes 20 and 21, so it is dropped whole and the last byte stays zero.
    QTest::newRow("cut never splits a character")
        << QString("a") + eleven << "000000000000000001" << card << qint64(3)
        << field(gbk(QString("a") + eleven.left(9)), 20) << field("000000000000000001", 20)
        << field(card.toLatin1(), 256) << qint64(3);
    // The number loses the last 5 of its 25 digits, and the path keeps 256 of its 301 characters.
    QTest::newRow("overlong number and path are cut to their fields")
        << "王五" << "1234567890123456789012345" << longPath << qint64(4)
        << field(gbk("王五"), 20) << QByteArray("12345678901234567890")
        << longPath.left(256).toLatin1() << qint64(4);
    // 2^32 + 5 is 4294967301, of which the low 32 bits are 5.
    QTest::newRow("time keeps its low 32 bits")
        << "赵六" << "000000000000000001" << card << (qint64(1) << 32) + 5
        << field(gbk("赵六"), 20) << field("000000000000000001", 20)
        << field(card.toLatin1(), 256) << qint64(5);
    // clang-format on
}

void TestAgentHandoff::recordIsReadBackByTheAgent()
{
    QFETCH(QString, name);
    QFETCH(QString, idNumber);
    QFETCH(QString, cardPath);
    QFETCH(qint64, time);
    QFETCH(QByteArray, nameField);
    QFETCH(QByteArray, idField);
    QFETCH(QByteArray, cardField);
    QFETCH(qint64, storedTime);
    QVERIFY(agent->start());

    const QString livePath = QStringLiteral("/srv/veskar/zp2.jpg");
    const QJsonObject line = sendAndReadBack({ name, idNumber, cardPath, livePath, time });
    QVERIFY2(!line.isEmpty(), "the agent received no record");

    QCOMPARE(line["dwData"].toInt(), 3153);
    QCOMPARE(line["cbData"].toInt(), 1066);
    const QByteArray bytes = QByteArray::fromHex(line["hex"].toString().toLatin1());
    QCOMPARE(bytes.size(), 1066);
    QCOMPARE(bytes.mid(0, 20), nameField);
    QCOMPARE(bytes.mid(24, 20), idField);
    QCOMPARE(bytes.mid(164, 256), cardField);
    QCOMPARE(bytes.mid(420, 256), field(livePath.toLatin1(), 256));
    QCOMPARE(line["value20"].toInt(), 11);
    QCOMPARE(line["value1008"].toInt(), 1);
    // JSON numbers are doubles, which hold any 32-bit value exactly, so the cast back loses
    // nothing.
    QCOMPARE(qint64(line["time"].toDouble()), storedTime);
    // The slices above leave gaps, such as bytes 44 to 163; this flag is the agent's own check of
    // what lies outside the fields.
    QVERIFY2(line["zeroElsewhere"].toBool(), "a byte outside the fields is not zero");
    // The agent's own decoding of the texts agrees with the bytes.
    QCOMPARE(line["name"].toString(),
        QTextCodec::codecForName("GBK")->toUnicode(nameField).remove(QChar(0)));
}

void TestAgentHandoff::agentAnswerIsReturned()
{
    // A value of 7 can be told from both an empty optional and a default of 0. The record's
    // content plays no part, so an empty one is sent.
    QVERIFY(agent->start({ "--result", "7" }));
    const auto channel = createAgentChannel();
    QVERIFY(channel->open(agentName));
    QCOMPARE(
        channel->send(AgentRecord::messageTag, AgentRecord().bytes()), std::optional<quint32>(7));
}

void TestAgentHandoff::noAgentIsReportedAtOnce()
{
    const auto channel = createAgentChannel();
    QVERIFY(!channel->open(agentName));
}

// Another user's program that took the agent's name gets no customer's identity.
void TestAgentHandoff::agentOfAnotherUserIsRefused()
{
    const QTemporaryDir mine;
    // A directory this process has just made belongs to its effective user, so owner 0 means that
    // the test runs as root.
    if (QFileInfo(mine.path()).ownerId() != 0)
        QSKIP("only root can start the agent as another user");
    QVERIFY(agent->startAsAnotherUser());
    StdoutCapture output;
    const auto channel = createAgentChannel();
    // The refusal must come from open(), before send() could pass on a record.
    QVERIFY(!channel->open(agentName));
    QVERIFY2(output.text().contains("agent of another user refused="), output.text().constData());
}

void TestAgentHandoff::hungAgentCostsTheBoundWithoutFreezing()
{
    QVERIFY(agent->start({ "--hang" }));
    StdoutCapture output;
    int ticks = 0;
    QTimer ticker;
    // The timer fires only if send() keeps handling events while it waits. About 25 ticks fit into
    // 500 ms, but one is enough, so a slow machine does not fail the test.
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);

    const auto channel = createAgentChannel(500);
    QVERIFY(channel->open(agentName));
    // No answer is an empty optional, which differs from an answer of 0.
    QCOMPARE(
        channel->send(AgentRecord::messageTag, AgentRecord().bytes()), std::optional<quint32>());
    QVERIFY2(ticks > 0, "the wait blocked the event loop");
    QVERIFY(output.text().contains("agent did not answer in ms=500\n"));
    QVERIFY(agent->waitForRecords(1)); // it was delivered, only the answer never came
}

QTEST_MAIN(TestAgentHandoff)
#include "tst_agenthandoff.moc"
