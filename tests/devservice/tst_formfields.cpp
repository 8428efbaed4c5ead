/*
 * Exercises FormFields::parse() by sliding one inserted byte sequence through a run of plain
 * letters, at offsets 0 to 39, so that it meets the parser's stride at each alignment. The data
 * functions name the sequences, and the test methods build a body round them, parse it and look at
 * the outcome: decoded bytes, a refusal with an error text, or the UTF-8 verdict of checkNames().
 * A second field, id, shares the body with the field under test.
 */
#include "simulators/service/FormFields.h"

#include <QTest>

// The form parser's decoding, with the escape at every place in a run of plain bytes: the
// parser copies a stride of bytes at a time up to the next escape, and notes bytes from 0x80 up
// on the way.
class TestFormFields : public QObject
{
    Q_OBJECT

private slots:
    void decodesEscapesAnywhere_data();
    void decodesEscapesAnywhere();
    void refusesMalformedEscapesAnywhere_data();
    void refusesMalformedEscapesAnywhere();
    void utf8CheckSeesEveryByte_data();
    void utf8CheckSeesEveryByte();
};

namespace {

// Longer than two strides on either side of every offset tried.
const int runs = 40;

} // namespace

void TestFormFields::decodesEscapesAnywhere_data()
{
    QTest::addColumn<QByteArray>("escape");
    QTest::addColumn<QByteArray>("decoded");
    QTest::newRow("%2B") << QByteArray("%2B") << QByteArray("+");
    QTest::newRow("lower-case hex") << QByteArray("%2f") << QByteArray("/");
    QTest::newRow("plus") << QByteArray("+") << QByteArray(" ");
    QTest::newRow("two escapes") << QByteArray("%3D%3D") << QByteArray("==");
    QTest::newRow("UTF-8") << QByteArray("%E5%BC%A0") << QByteArray("张");
}

void TestFormFields::decodesEscapesAnywhere()
{
    QFETCH(QByteArray, escape);
    QFETCH(QByteArray, decoded);
    for (int offset = 0; offset < runs; ++offset) {
        const QByteArray before(offset, 'a');
        // The two runs add up to 40 letters, so at offset 3 the value is three a, the escape and
        // 37 b. This run holds at least one letter, because the offset stops at 39.
        const QByteArray after(runs - offset, 'b');
        QString error;
        // The leading & makes an empty pair, which parse() has to accept. The id pair behind the
        // value shows that decoding ended at the separator.
        const auto fields = FormFields::parse("&zp2=" + before + escape + after + "&id=1", &error);
        QVERIFY2(fields, qPrintable(error));
        QCOMPARE(fields->bytes("zp2"), before + decoded + after);
        QCOMPARE(fields->value("id"), QString("1"));
    }
}

void TestFormFields::refusesMalformedEscapesAnywhere_data()
{
    QTest::addColumn<QByteArray>("escape");
    QTest::addColumn<bool>("last"); // at the end of the body
    QTest::newRow("no digits") << QByteArray("%") << true;
    QTest::newRow("one digit") << QByteArray("%4") << true;
    QTest::newRow("not hex") << QByteArray("%G1") << false;
    QTest::newRow("second not hex") << QByteArray("%1z") << false;
    // The same bytes as "one digit", but now "&id=1" follows: the & must not be taken for the
    // second hex digit.
    QTest::newRow("cut by the next pair") << QByteArray("%4") << false;
}

void TestFormFields::refusesMalformedEscapesAnywhere()
{
    QFETCH(QByteArray, escape);
    QFETCH(bool, last);
    for (int offset = 0; offset < runs; ++offset) {
        const QByteArray value = QByteArray(offset, 'a') + escape;
        // With last set, id goes in front so that the body ends inside the escape, where there is
        // no further byte to read as a digit.
        const QByteArray body = last ? "id=1&zp2=" + value : "zp2=" + value + "&id=1";
        QString error;
        QVERIFY(!FormFields::parse(body, &error));
        QVERIFY(!error.isEmpty());
    }
}

void TestFormFields::utf8CheckSeesEveryByte_data()
{
    QTest::addColumn<QByteArray>("inserted");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("raw high byte") << QByteArray("\xFF") << false;
    QTest::newRow("escaped high byte") << QByteArray("%FF") << false;
    // E5 BC are the first two bytes of a three-byte character, and the b behind them cannot
    // complete it.
    QTest::newRow("cut character") << QByteArray("%E5%BC") << false;
    QTest::newRow("raw character") << QByteArray("\xE5\xBC\xA0") << true;
    QTest::newRow("escaped character") << QByteArray("%E5%BC%A0") << true;
    // 7F is the highest value below 0x80, so it must not count as a high byte.
    QTest::newRow("escaped ASCII") << QByteArray("%7F") << true;
}

void TestFormFields::utf8CheckSeesEveryByte()
{
    QFETCH(QByteArray, inserted);
    QFETCH(bool, utf8);
    for (int offset = 0; offset < runs; ++offset) {
        const QByteArray value
            = QByteArray(offset, 'a') + inserted + QByteArray(runs - offset, 'b');
        QString error;
        const auto fields = FormFields::parse("zp2=" + value + "&id=1", &error);
        QVERIFY2(fields, qPrintable(error));
        // Both names in the body are passed in, so the verdict turns on the inserted bytes alone.
        // Parsing itself succeeds for the malformed rows too.
        QCOMPARE(fields->checkNames({ "zp2", "id" }).isEmpty(), utf8);
    }
}

QTEST_GUILESS_MAIN(TestFormFields)
#include "tst_formfields.moc"
