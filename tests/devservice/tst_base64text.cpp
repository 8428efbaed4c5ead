/*
 * Checks the Base64 decoder from three sides. A table gives small texts with the verdict and bytes
 * expected of them, a loop compares the decoder with Qt's encoder over growing lengths, and a
 * third test spoils one long text at each position in turn. The decoder returns an optional, so a
 * refusal stays apart from an empty result.
 */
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
    void faultAnywhereInALongText();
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
    // A break may fall inside a group of four digits and may follow the padding.
    QTest::newRow("line breaks") << QByteArray("TW\r\nFu\nTQ==\r\n") << true << QByteArray("ManM");
    QTest::newRow("empty") << QByteArray() << true << QByteArray();
    // Five digits leave one over, and its six bits are too few for a byte.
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
        // A refusal turns into "-", which no array built here equals, so it can't pass for the
        // empty array of the first round.
        QCOMPARE(Base64Text::decode(text).value_or("-"), bytes);
        QCOMPARE(Base64Text::decode(bytes.toBase64(QByteArray::OmitTrailingEquals)).value_or("-"),
            bytes);
        // 37 is odd, so the low bytes run through all 256 values before any repeats.
        bytes.append(char(length * 37 + 11));
    }
}

// Long texts are decoded a block of digits at a time: a fault in any place of any block counts
// as it does in a short text.
void TestBase64Text::faultAnywhereInALongText()
{
    QByteArray bytes;
    for (int i = 0; i < 300; ++i)
        bytes.append(char(i * 91 + 7));
    const QByteArray text = bytes.toBase64();
    for (int at = 0; at < text.size(); ++at) {
        QByteArray broken = text;
        QCOMPARE(Base64Text::decode(QByteArray(text).insert(at, "\r\n")).value_or("-"), bytes);
        QVERIFY2(!Base64Text::decode(broken.replace(at, 1, "-")), qPrintable(QString::number(at)));
        broken[at] = '\x80';
        QVERIFY2(!Base64Text::decode(broken), qPrintable(QString::number(at)));
        // The last group is left out because a "=" there can be right: 300 bytes give 400 digits
        // without padding, and a pad in the last place is a proper ending.
        if (at < text.size() - 4) {
            broken[at] = '=';
            QVERIFY2(!Base64Text::decode(broken), qPrintable(QString::number(at)));
        }
    }
}

QTEST_GUILESS_MAIN(TestBase64Text)
#include "tst_base64text.moc"
