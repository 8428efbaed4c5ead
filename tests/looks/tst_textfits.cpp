#include "app/ProcessValues.h"
#include "capture/QGaLiveDialog.h"
#include "capture/QLiveDialog.h"
#include "dialogs/QAboutDialog.h"
#include "dialogs/QRecordDialog.h"
#include "login/QLoginDialog.h"
#include "mainwindow/Veskar.h"
#include "platform/CjkFonts.h"
#include "platform/MetricFonts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QtTest>

#include <memory>

// Every fixed text of the forms fits its widget in the fonts shipped here: a text wider than
// its label loses its last glyphs on the operator's screen.
class TestTextFits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formTextsFit_data();
    void formTextsFit();
};

namespace {

const char machine[] = "0123456789ABCDEF0123456789ABCDEF";

// The texts of `window`'s single-line labels and buttons that are wider than their widgets.
QStringList clippedTexts(const QWidget &window)
{
    QStringList clipped;
    const auto check = [&clipped](const QWidget *widget, const QString &text) {
        const int room = widget->contentsRect().width();
        const int needed = widget->fontMetrics().horizontalAdvance(text);
        if (!text.isEmpty() && needed > room)
            clipped << QStringLiteral("%1 \"%2\": %3 px in %4")
                           .arg(widget->objectName(), text).arg(needed).arg(room);
    };
    for (const QLabel *label : window.findChildren<QLabel *>())
        if (!label->wordWrap() && label->pixmap(Qt::ReturnByValue).isNull())
            check(label, label->text());
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>())
        check(button, button->text());
    return clipped;
}

} // namespace

void TestTextFits::initTestCase()
{
    // The desktop's default font, as Qt's generic Unix theme gives it under X; the offscreen
    // platform would use a larger one.
    QApplication::setFont(QFont("Sans Serif", 9));
    installCjkFontSubstitutions();
    installMetricFontSubstitutions();
    serverBaseUrl = "http://127.0.0.1:9"; // nothing answers: the windows stay as built
    netbarTitle = "维斯卡实名辅助客户端"; // the title the login stores
}

void TestTextFits::formTextsFit_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("main window") << "Veskar";
    QTest::newRow("login dialog") << "QLoginDialog";
    QTest::newRow("record dialog") << "QRecordDialog";
    QTest::newRow("about dialog") << "QAboutDialog";
    QTest::newRow("live capture dialog") << "QLiveDialog";
    QTest::newRow("alternative live dialog") << "QGaLiveDialog";
}

void TestTextFits::formTextsFit()
{
    QFETCH(QString, form);
    std::unique_ptr<QWidget> window;
    if (form == "Veskar")
        window = std::make_unique<Veskar>(machine, nullptr);
    else if (form == "QLoginDialog")
        window = std::make_unique<QLoginDialog>(machine, nullptr);
    else if (form == "QRecordDialog")
        window = std::make_unique<QRecordDialog>(machine, nullptr);
    else if (form == "QAboutDialog")
        window = std::make_unique<QAboutDialog>(nullptr);
    else if (form == "QLiveDialog")
        window = std::make_unique<QLiveDialog>(nullptr);
    else
        window = std::make_unique<QGaLiveDialog>(nullptr);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QStringList clipped = clippedTexts(*window);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("; ")));
}

QTEST_MAIN(TestTextFits)
#include "tst_textfits.moc"
