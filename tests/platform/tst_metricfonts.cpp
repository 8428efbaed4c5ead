/*
 * Checks that text asked for in Arial is laid out with the widths of Liberation Sans. The font
 * configuration is chosen through the environment before the application object exists, the
 * substitutions are installed once before the first case, and each row then compares the two
 * families at one size and weight.
 */
#include "platform/FontSubstitutions.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QtTest>

class TestMetricFonts : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        // Before the application object reads the font configuration.
        qputenv("FONTCONFIG_FILE", VESKAR_SOURCE_DIR "/tests/platform/fonts-without-aliases.conf");
    }

private slots:
    void initTestCase();
    void arialHasArialMetrics_data();
    void arialHasArialMetrics();
};

void TestMetricFonts::initTestCase()
{
    installFontSubstitutions();
}

void TestMetricFonts::arialHasArialMetrics_data()
{
    // clang-format off
    QTest::addColumn<bool>("bold");
    QTest::newRow("regular") << false;
    QTest::newRow("bold") << true; // the identity panel's texts
    // clang-format on
}

void TestMetricFonts::arialHasArialMetrics()
{
    QFETCH(bool, bold);
    QFont arial("Arial", 11);
    arial.setBold(bold);
    // QFontInfo tells the family really matched, while QFont::family() would only repeat "Arial".
    QCOMPARE(QFontInfo(arial).family(), QStringLiteral("Liberation Sans"));
    QFont liberation("Liberation Sans", 11);
    liberation.setBold(bold);
    const QString number = QStringLiteral("44010519800101001X");
    QCOMPARE(QFontMetrics(arial).horizontalAdvance(number),
        QFontMetrics(liberation).horizontalAdvance(number));
}

QTEST_MAIN(TestMetricFonts)
#include "tst_metricfonts.moc"
