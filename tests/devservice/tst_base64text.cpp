#include "simulators/service/Base64Text.h"

#include <QTest>

// The photo decoder against the rule it states, and against Qt's decoder on what it accepts.
class TestBase64Text : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void agreesWithQtOnEveryLength();
};

void TestBase64Text::decode_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("whole groups") << QByteArray("TWFu") << true << QByteArray("Man");
    QTest::newRow("one pad") << QByteArray("TWE=") << true << QByteArray("Ma");
    QTest::newRow("two pads") << QByteArray("TQ==") << true << QByteArray("M");
    QTest::newRow("unpadded tail") << QByteArray("TWFuTQ") << true << QByteArray("ManM");
    QTest::newRow("line breaks") << QByteArray("TW\r\nFu\nTQ==\r\n") << true << QByteArray("ManM");
    QTest::newRow("empty") << QByteArray() << true << QByteArray();
    QTest::newRow("one digit left") << QByteArray("TWFuT") << false << QByteArray();
    QTest::newRow("digit after a pad") << QByteArray("TQ=a") << false << QByteArray();
    QTest::newRow("pad too many") << QByteArray("TWE==") << false << QByteArray();
    QTest::newRow("pads alone") << QByteArray("====") << false << QByteArray();
    QTest::newRow("URL alphabet") << QByteArray("ab-_") << false << QByteArray();
    QTest::newRow("blank") << QByteArray("TW Fu") << false << QByteArray();
    QTest::newRow("high byte") << QByteArray("TWF\xc3\xa4") << false << QByteArray();
    // clang-format on
}

void TestBase64Text::decode()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(QByteArray, bytes);
    const auto decoded = Base64Text::decode(text);
    QCOMPARE(bool(decoded), valid);
    if (valid)
        QCOMPARE(*decoded, bytes);
}

void TestBase64Text::agreesWithQtOnEveryLength()
{
    QByteArray bytes;
    for (int length = 0; length < 300; ++length) {
        const QByteArray text = bytes.toBase64();
        QCOMPARE(Base64Text::decode(text).value_or("-"), bytes);
        QCOMPARE(Base64Text::decode(bytes.toBase64(QByteArray::OmitTrailingEquals)).value_or("-"),
            bytes);
        bytes.append(char(length * 37 + 11));
    }
}

QTEST_GUILESS_MAIN(TestBase64Text)
#include "tst_base64text.moc"
