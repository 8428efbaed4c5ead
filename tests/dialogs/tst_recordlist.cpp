/*
 * Feeds the same list texts to the scanner and to the reading through QJsonDocument and compares
 * the outcomes. Each row also states whether the scanner has to decide the text itself or leave it
 * to the document, so both a wrong answer and a needless fallback fail. One test function checks
 * all rows, and a new kind of list needs only a new row.
 */
#include "dialogs/RecordList.h"
#include "dialogs/RecordListScanner.h"
#include "tests/support/StdoutCapture.h"

#include <QtTest>

// The one-pass reading of a record list against QJsonDocument's: where the scanner answers it
// must give what the document gives, and it must answer for the lists the service writes, or
// the dialog is slow again without anybody noticing.
class TestRecordList : public QObject
{
    Q_OBJECT

private slots:
    void scannerAgreesWithTheDocument_data();
    void scannerAgreesWithTheDocument();
};

void TestRecordList::scannerAgreesWithTheDocument_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("answered"); // the scanner decides this text itself

    // Carries keys the list does not need, Id, NetbarId and Remark. The Chinese text in Remark
    // must not make the scanner give up, while the non-Latin PersonId further down does.
    const QString service = R"({"Id":7,"NetbarId":1,"Create":"2019-05-01T13:45:10.000",)"
                            R"("PersonId":"110101199003071234","ActualCost":1,"Balance":99,)"
                            R"("Remark":"认证扣点"})";
    QTest::newRow("the service's list") << "[" + service + "," + service + "]" << true;
    QTest::newRow("empty") << "[]" << true;
    QTest::newRow("blanks everywhere") << " \r\n[ {\t\"Create\" : \"2019-05-01T13:45\" } ]\n" << true;
    // Any T in Create will do, even "xTy", and the order of the keys does not matter.
    QTest::newRow("keys in another order, some missing")
            << R"([{"Balance":3,"Create":"xTy"},{"ActualCost":-2,"Create":"T"}])" << true;
    // Finding a list spoilt is a decision too, so the scanner answers here, with no list inside.
    QTest::newRow("a record without T spoils the list")
            << R"([{"Create":"2019-05-01T10:00:00"},{"Create":"2019-05-01 11:00:00"}])" << true;
    QTest::newRow("Create not a string spoils the list") << R"([{"Create":5}])" << true;
    QTest::newRow("costs that are no numbers count 0")
            << R"([{"Create":"aTb","ActualCost":"4","Balance":null},{"Create":"T","ActualCost":true}])"
            << true;
    // An int ends at 2147483647 and at -2147483648; the second number lies just one below.
    QTest::newRow("numbers past an int count 0")
            << R"([{"Create":"T","ActualCost":3000000000,"Balance":-2147483649}])" << true;
    QTest::newRow("escapes") << R"([{"Create":"a\"T\\b\/\n","PersonId":"x\ty\r"}])" << true;
    QTest::newRow("other values of other keys")
            << R"([{"Create":"T","Flag":false,"Note":null,"Ok":true,"Big":-12}])" << true;
    QTest::newRow("Chinese and wider characters") << R"([{"Create":"T","PersonId":"张三😀"}])"
                                                  << false;
    QTest::newRow("unicode escape") << R"([{"Create":"2019\u002d05T1","PersonId":"\u5f20"}])"
                                    << false;
    // Even 2.0, whole in value, is left to the document because of how it is written.
    QTest::newRow("fraction") << R"([{"Create":"T","ActualCost":2.0,"Balance":1.5}])" << false;
    QTest::newRow("exponent") << R"([{"Create":"T","Balance":1e2}])" << false;
    QTest::newRow("more digits than a qint64 holds")
            << R"([{"Create":"T","Balance":4444444444444444444444444444444444444444498}])" << false;
    QTest::newRow("leading zero") << R"([{"Create":"T","Balance":01}])" << false;
    QTest::newRow("nested value") << R"([{"Create":"T","Extra":{"a":1}}])" << false;
    // Which of the two values counts is for the document to settle.
    QTest::newRow("key twice") << R"([{"Create":"T","Balance":1,"Balance":2}])" << false;
    QTest::newRow("not an array") << R"({"Create":"T"})" << false;
    QTest::newRow("an element not an object") << R"([{"Create":"T"},3])" << false;
    // The first record already spoils the list, but the scanner may say so only after reading to
    // the end, where the text turns out to be broken.
    QTest::newRow("spoilt, then not JSON") << R"([{"Create":"x"},{"Create":"T")" << false;
    QTest::newRow("garbage after") << R"([{"Create":"T"}] x)" << false;
    QTest::newRow("control character") << "[{\"Create\":\"T\x01\"}]" << false;
    QTest::newRow("trailing comma") << R"([{"Create":"T"},])" << false;
    QTest::newRow("empty text") << "" << false;
    // clang-format on
}

void TestRecordList::scannerAgreesWithTheDocument()
{
    QFETCH(QString, text);
    QFETCH(bool, answered);
    StdoutCapture out; // the document's diagnostic lines
    // The outer optional is empty when the scanner leaves the text to the document; the inner one
    // is empty when the text was decided but holds no usable list.
    const std::optional<std::optional<RecordList>> scanned = RecordListScanner::scan(text);
    QCOMPARE(scanned.has_value(), answered);
    const std::optional<RecordList> document = RecordList::fromJsonDocument(text);
    // fromData must match the document for every row, whether or not the scanner answers.
    QCOMPARE(RecordList::fromData(text), document);
    if (scanned)
        QCOMPARE(*scanned, document);
}

QTEST_MAIN(TestRecordList)
#include "tst_recordlist.moc"
