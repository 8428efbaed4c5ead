/*
 * Sets the process-wide version, account and place name, builds a QAboutDialog and reads its
 * widgets back by object name. The values must be in place before the constructor runs, because
 * changes made after it must not show. The dialog is shown before the wrapping is measured, and
 * cleanup() resets the three values so that one test does not feed the next.
 */
#include "core/ProcessValues.h"
#include "dialogs/QAboutDialog.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

// The about dialog shows the three values as they stood when it was built.
class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void showsTheValues_data();
    void showsTheValues();
    void valuesAreReadOnceAndCloseEndsIt();
};

namespace {

QString text(const QDialog &dialog, const char *name)
{
    // The name must belong to a label of the dialog, since findChild() returns null for one it
    // does not find.
    return dialog.findChild<QLabel *>(name)->text();
}

QTextEdit *placeName(const QDialog &dialog)
{
    return dialog.findChild<QTextEdit *>("textEdit_placename");
}

int placeNameLines(const QDialog &dialog)
{
    // Counts the lines of the first paragraph only, which is enough for a place name without a
    // line break. The count comes from the text layout, so it reflects the width the widget has
    // been given.
    return placeName(dialog)->document()->firstBlock().layout()->lineCount();
}

} // namespace

void TestAboutDialog::cleanup()
{
    netbarCurVersion = 0;
    netbarAccount.clear();
    netbarPlaceName.clear();
    // Waits a while for the top-level widgets to go, and fails if a test has left one behind.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestAboutDialog::showsTheValues_data()
{
    // clang-format off
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<QByteArray>("place");
    QTest::addColumn<QString>("shownVersion");
    QTest::addColumn<int>("lines");

    // An empty document still has one empty line, hence 1 and not 0.
    QTest::newRow("before any reply") << 0 << QByteArray() << QByteArray() << "0" << 1;
    QTest::newRow("reported values") << 10203 << QByteArray("demo") << QByteArray("维斯卡网咖")
                                     << "10203" << 1;
    // The 2 stands for "more than one": the test compares only whether the text wrapped, as the
    // exact count would change with the font.
    QTest::newRow("long place name wraps")
            << 7 << QByteArray("demo")
            << QByteArray("维斯卡网咖（演示店）城南大道一百二十八号二楼") << "7" << 2;
    QTest::newRow("markup in names is text")
            << 7 << QByteArray("<b>x</b>") << QByteArray("<b>网咖</b>") << "7" << 1;
    // clang-format on
}

void TestAboutDialog::showsTheValues()
{
    QFETCH(int, version);
    QFETCH(QByteArray, account);
    QFETCH(QByteArray, place);
    QFETCH(QString, shownVersion);
    QFETCH(int, lines);

    netbarCurVersion = version;
    netbarAccount = account;
    netbarPlaceName = place;
    QAboutDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(text(dialog, "label_version"), shownVersion);
    QCOMPARE(text(dialog, "label_account"), QString::fromUtf8(account));
    // text() returns the same string whether or not the label renders markup, so the format has to
    // be checked as well for the <b> row.
    QCOMPARE(dialog.findChild<QLabel *>("label_account")->textFormat(), Qt::PlainText);
    QCOMPARE(placeName(dialog)->toPlainText(), QString::fromUtf8(place));
    QVERIFY(!placeName(dialog)->isEnabled());
    QCOMPARE(placeNameLines(dialog) > 1, lines > 1);
}

void TestAboutDialog::valuesAreReadOnceAndCloseEndsIt()
{
    netbarCurVersion = 5;
    netbarAccount = "demo";
    netbarPlaceName = "维斯卡网咖";
    // The globals change between construction and opening, so a dialog that read them when shown
    // would give 6 and "other".
    QAboutDialog dialog(nullptr);
    netbarCurVersion = 6;
    netbarAccount = "other";
    netbarPlaceName = "别处";
    // open() returns at once, unlike exec(), so the test can go on to read the labels and click.
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(text(dialog, "label_version"), QString("5"));
    QCOMPARE(text(dialog, "label_account"), QString("demo"));
    QCOMPARE(placeName(dialog)->toPlainText(), QString("维斯卡网咖"));
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButton_cancel"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
