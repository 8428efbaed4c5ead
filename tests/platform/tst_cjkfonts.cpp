#include "platform/FontSubstitutions.h"

#include <QFontInfo>
#include <QtTest>

class TestCjkFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsFamilyRendersWithCjkFont_data();
    void windowsFamilyRendersWithCjkFont();
};

void TestCjkFonts::initTestCase()
{
    installFontSubstitutions();
}

void TestCjkFonts::windowsFamilyRendersWithCjkFont_data()
{
    // clang-format off
    QTest::addColumn<QString>("family");
    QTest::newRow("黑体") << QStringLiteral("黑体");
    QTest::newRow("宋体") << QStringLiteral("宋体");
    QTest::newRow("SimSun") << QStringLiteral("SimSun");
    QTest::newRow("Microsoft YaHei") << QStringLiteral("Microsoft YaHei");
    // clang-format on
}

// What the font database actually picks for a form's family, not just the table entry.
void TestCjkFonts::windowsFamilyRendersWithCjkFont()
{
    QFETCH(QString, family);
    QCOMPARE(QFontInfo(QFont(family, 12)).family(), QStringLiteral("Noto Sans CJK SC"));
}

QTEST_MAIN(TestCjkFonts)
#include "tst_cjkfonts.moc"
