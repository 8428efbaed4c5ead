#include "capture/live/QGaLiveDialog.h"
#include "capture/live/QLiveDialog.h"
#include "core/ProcessValues.h"
#include "dialogs/AppDownloadDlg.h"
#include "dialogs/QAboutDialog.h"
#include "dialogs/QRechargeDialog.h"
#include "dialogs/QRecordDialog.h"
#include "login/QLoginDialog.h"
#include "mainwindow/Veskar.h"
#include "platform/FontSubstitutions.h"
#include "verify/QHandleDialog.h"
#include "verify/QUploadDialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QtTest>

#include <functional>
#include <map>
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
        // Where the ink ends: full-width punctuation ends in blank space that may be cut unseen.
        const int needed = widget->fontMetrics().tightBoundingRect(text).right() + 1;
        if (!text.isEmpty() && needed > room)
            clipped << QStringLiteral("%1 \"%2\": %3 px in %4")
                           .arg(widget->objectName(), text)
                           .arg(needed)
                           .arg(room);
    };
    for (const QLabel *label : window.findChildren<QLabel *>())
        if (!label->wordWrap() && label->pixmap(Qt::ReturnByValue).isNull())
            check(label, label->text());
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>())
        check(button, button->text());
    return clipped;
}

using WindowMaker = std::function<std::unique_ptr<QWidget>()>;

// Every window and dialog of the client, by the name of its form.
const std::map<QString, WindowMaker> &windows()
{
    static const std::map<QString, WindowMaker> all = {
        { "Veskar", [] { return std::make_unique<Veskar>(machine, nullptr); } },
        { "QLoginDialog", [] { return std::make_unique<QLoginDialog>(machine, nullptr); } },
        { "QRecordDialog", [] { return std::make_unique<QRecordDialog>(machine, nullptr); } },
        { "QAboutDialog", [] { return std::make_unique<QAboutDialog>(nullptr); } },
        { "QRechargeDialog", [] { return std::make_unique<QRechargeDialog>(nullptr); } },
        { "AppDownloadDlg", [] { return std::make_unique<AppDownloadDlg>(nullptr); } },
        { "QHandleDialog", [] { return std::make_unique<QHandleDialog>(nullptr); } },
        { "QUploadDialog", [] { return std::make_unique<QUploadDialog>(machine, nullptr); } },
        { "QLiveDialog", [] { return std::make_unique<QLiveDialog>(nullptr); } },
        { "QGaLiveDialog", [] { return std::make_unique<QGaLiveDialog>(nullptr); } },
    };
    return all;
}

} // namespace

void TestTextFits::initTestCase()
{
    // The desktop's default font, as Qt's generic Unix theme gives it under X; the offscreen
    // platform would use a larger one.
    QApplication::setFont(QFont("Sans Serif", 9));
    installFontSubstitutions();
    serverBaseUrl = "http://127.0.0.1:9"; // nothing answers: the windows stay as built
    netbarTitle = "维斯卡实名辅助客户端"; // the title the login stores
    netbarAccount = "demo";
}

void TestTextFits::formTextsFit_data()
{
    // clang-format off
    QTest::addColumn<QString>("form");
    for (const auto &entry : windows())
        QTest::newRow(qPrintable(entry.first)) << entry.first;
    // clang-format on
}

void TestTextFits::formTextsFit()
{
    QFETCH(QString, form);
    const std::unique_ptr<QWidget> window = windows().at(form)();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QStringList clipped = clippedTexts(*window);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("; ")));
}

QTEST_MAIN(TestTextFits)
#include "tst_textfits.moc"
