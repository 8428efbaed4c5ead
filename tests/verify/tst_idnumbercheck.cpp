/*
 * Feeds checkIdNumber() one string per row and compares its verdict. No application object is
 * needed, as the function works on the text alone.
 */
#include "verify/IdNumberCheck.h"

#include <QtTest>

// The check character of the 18-character identity number, one row per rule.
class TestIdNumberCheck : public QObject
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
};

void TestIdNumberCheck::check_data()
{
    // clang-format off
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    const QString fullWidth17 = QStringLiteral("１２３４５６７８９０１２３４５６７");

    // 1×7 + 2×9 + 3×10 and so on up to 7×2 makes 368, which is 33×11 + 5.
    QTest::newRow("sum 368, remainder 5: 7") << "123456789012345677" << true;
    QTest::newRow("wrong check character") << "123456789012345670" << false;
    QTest::newRow("sum 0, remainder 0: 1") << "000000000000000001" << true;
    QTest::newRow("remainder 2: upper-case X") << "00000000000000001X" << true;
    QTest::newRow("remainder 2: lower-case x") << "00000000000000001x" << false;
    QTest::newRow("a real-shaped number") << "11010519491231002X" << true;
    // The 17th digit has weight 2, so raising it by one moves the remainder from 2 to 4, which
    // asks for 8 instead of X.
    QTest::newRow("the same with a digit changed") << "11010519491231003X" << false;
    QTest::newRow("17 characters") << "12345678901234567" << false;
    // Starts with a valid 18-character number, so only the length can refuse it.
    QTest::newRow("19 characters") << "1234567890123456770" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("surrounding spaces are the caller's") << " 123456789012345677" << false;
    QTest::newRow("letter among the first 17") << "1234567890123456A7" << false;
    QTest::newRow("space among the first 17") << "12345678 012345677" << false;
    // Full-width digits count by their value among the first 17 only; the next two rows refuse
    // them as check character.
    QTest::newRow("full-width digits count") << fullWidth17 + "7" << true;
    QTest::newRow("full-width check character") << "12345678901234567" + QStringLiteral("７") << false;
    QTest::newRow("full-width X") << "00000000000000001" + QStringLiteral("Ｘ") << false;
    // clang-format on
}

void TestIdNumberCheck::check()
{
    QFETCH(QString, number);
    QTEST(checkIdNumber(number), "valid");
}

QTEST_APPLESS_MAIN(TestIdNumberCheck)
#include "tst_idnumbercheck.moc"
