/*
 * Builds a fresh QHandleDialog for each test and data row, drives it with mouse and keyboard, and
 * reads back its result and its public name and number. A ModalAnswerer stands by for the message
 * boxes a submit brings up. A test that expects boxes takes them from it, since cleanup() fails on
 * what is left. The _data methods name widgets by object name, and edit() and button() look them
 * up in the open dialog.
 */
#include "tests/support/ModalAnswerer.h"
#include "tests/support/OperatorInput.h"
#include "verify/QHandleDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The manual entry dialog driven as an operator would: type, submit, read the boxes.
class TestHandleDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsWithTheFocusInTheName();
    void submit_data();
    void submit();
    void enterInTheNumberFieldSubmits();
    void everyWayOutRejects_data();
    void everyWayOutRejects();
    void pictureButtonsShowTheirWholePicture_data();
    void pictureButtonsShowTheirWholePicture();

private:
    // The name must match the object name in the dialog's form exactly; findChild() gives null for
    // an unknown one.
    QLineEdit *edit(const char *name) const { return dialog->findChild<QLineEdit *>(name); }
    QPushButton *button(const char *name) const { return dialog->findChild<QPushButton *>(name); }

    std::unique_ptr<QHandleDialog> dialog;
    std::unique_ptr<ModalAnswerer> answerer;
};

void TestHandleDialog::init()
{
    // Set up before the dialog opens and released after it is gone, so no box can appear without
    // it.
    answerer = std::make_unique<ModalAnswerer>();
    dialog = std::make_unique<QHandleDialog>(nullptr);
    // open() returns at once, where exec() would block here until the dialog ended.
    dialog->open();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // test depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
}

void TestHandleDialog::cleanup()
{
    dialog.reset();
    // Runs the event loop while it retries, so widgets deleted through deleteLater() get their
    // turn to go. A window left over could take the focus from the next test.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    QVERIFY(answerer->take().isEmpty()); // every box a test caused was checked by it
    answerer.reset();
}

void TestHandleDialog::startsWithTheFocusInTheName()
{
    QCOMPARE(QApplication::focusWidget(), edit("lineEdit_name"));
}

void TestHandleDialog::submit_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message"); // empty: accepted
    // The object name of the box that has the focus after a refusal; accepted rows leave it empty
    // and submit() does not read it there.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("customerName");
    QTest::addColumn<QString>("customerId");

    const QString nameMissing = QStringLiteral("请输入客户姓名");
    const QString numberWrong = QStringLiteral("请正确输入客人证件号码");
    QTest::newRow("valid") << "张三" << "11010519491231002X" << "" << "" << "张三" << "11010519491231002X";
    QTest::newRow("one-character name") << "张" << "123456789012345677" << "" << "" << "张" << "123456789012345677";
    // The number is typed with 21 characters. A box limited to 18 would cut it to a space and 17
    // digits, and the row would be refused.
    QTest::newRow("surrounding spaces are removed") << "  李四 " << " 123456789012345677  " << ""
                                                    << "" << "李四" << "123456789012345677";
    QTest::newRow("empty name") << "" << "123456789012345677" << nameMissing << "lineEdit_name" << "" << "";
    QTest::newRow("blank name") << "   " << "123456789012345677" << nameMissing << "lineEdit_name" << "" << "";
    // submit() compares the whole list of messages, so a second box about the number would fail
    // this row.
    QTest::newRow("both wrong: the name first") << "" << "123" << nameMissing << "lineEdit_name" << "" << "";
    QTest::newRow("17 characters") << "张三" << "12345678901234567" << numberWrong << "lineEdit_id" << "" << "";
    // The first 18 characters are a valid number, so cutting the input to length instead of
    // refusing it would show up here.
    QTest::newRow("19 characters") << "张三" << "1234567890123456770" << numberWrong << "lineEdit_id" << "" << "";
    // The first 17 digits ask for 7 as the check character, not 0.
    QTest::newRow("wrong check character") << "张三" << "123456789012345670" << numberWrong << "lineEdit_id"
                                           << "" << "";
    // The same digits with an upper-case X are valid, so this row fails if the dialog converts the
    // case for the operator.
    QTest::newRow("lower-case x") << "张三" << "00000000000000001x" << numberWrong << "lineEdit_id" << "" << "";
    // clang-format on
}

void TestHandleDialog::submit()
{
    QFETCH(QString, name);
    QFETCH(QString, number);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    typeText(edit("lineEdit_name"), name);
    typeText(edit("lineEdit_id"), number);
    QTest::mouseClick(button("pushButton"), Qt::LeftButton);

    if (message.isEmpty()) {
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!dialog->isVisible());
        // QTEST compares with the named column of the current row, which is why these two columns
        // are not fetched above.
        QTEST(dialog->customerName, "customerName");
        QTEST(dialog->customerId, "customerId");
        QCOMPARE(answerer->take(), QStringList());
        return;
    }
    QCOMPARE(answerer->take(), QStringList { message });
    QVERIFY2(dialog->isVisible(), "the dialog stays open for a correction");
    // Asks the dialog, not the application: this answer holds even if the window is not active
    // again after the box closed.
    QCOMPARE(dialog->focusWidget(), dialog->findChild<QWidget *>(focus));
}

void TestHandleDialog::enterInTheNumberFieldSubmits()
{
    typeText(edit("lineEdit_name"), "王五");
    typeText(edit("lineEdit_id"), "000000000000000001");
    // The line edit passes Return on to the dialog, which clicks its default button.
    QTest::keyClick(edit("lineEdit_id"), Qt::Key_Return);
    // No box is looked for here; one that came up would fail in cleanup().
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->customerId, QString("000000000000000001"));
}

void TestHandleDialog::everyWayOutRejects_data()
{
    // clang-format off
    QTest::addColumn<QString>("button"); // empty: the Esc key
    QTest::newRow("cancel button") << "pushButton_3";
    QTest::newRow("close button") << "pushButton_closel";
    QTest::newRow("Esc") << "";
    // clang-format on
}

void TestHandleDialog::everyWayOutRejects()
{
    // Hides the method of the same name, hence this->button() below.
    QFETCH(QString, button);
    // Both entries are valid, so a way out that submitted by mistake would end in Accepted.
    typeText(edit("lineEdit_name"), "王五");
    typeText(edit("lineEdit_id"), "000000000000000001");
    if (button.isEmpty())
        QTest::keyClick(edit("lineEdit_id"), Qt::Key_Escape);
    else
        QTest::mouseClick(this->button(button.toLatin1()), Qt::LeftButton);
    // Needed beside the result: Rejected is also what result() gives while the dialog is still
    // open.
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
}

void TestHandleDialog::pictureButtonsShowTheirWholePicture_data()
{
    // clang-format off
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("picture");
    QTest::newRow("confirm, the default button") << "pushButton" << "sure.png";
    QTest::newRow("cancel") << "pushButton_3" << "cancel.png";
    QTest::newRow("close") << "pushButton_closel" << "close_red.png";
    // clang-format on
}

// The buttons are their pictures: a frame of the platform's button style drawn around one, or
// the picture shifted inside it, cuts off its rounded edge.
void TestHandleDialog::pictureButtonsShowTheirWholePicture()
{
    QFETCH(QString, button);
    QFETCH(QString, picture);
    // Both images get the same format, so their channels compare directly. A picture missing from
    // the resources loads as an empty image and fails the size check.
    const QImage expected
        = QImage(":/client_images/images/" + picture).convertToFormat(QImage::Format_ARGB32);
    const QImage shown
        = this->button(button.toLatin1())->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Comes before the loop, which reads both images at the same coordinates.
    QCOMPARE(shown.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            // Each colour channel may be off by up to 8: 200 against 208 passes, 200 against 209
            // counts as differing.
            const QRgb want = expected.pixel(x, y);
            const QRgb got = shown.pixel(x, y);
            // Opaque picture pixels only: the corners show what lies behind the button.
            if (qAlpha(want) == 255
                && (qAbs(qRed(want) - qRed(got)) > 8 || qAbs(qGreen(want) - qGreen(got)) > 8
                    || qAbs(qBlue(want) - qBlue(got)) > 8))
                ++differing;
        }
    }
    QVERIFY2(differing == 0,
        qPrintable(QString("%1 pixels differ from %2").arg(differing).arg(picture)));
}

QTEST_MAIN(TestHandleDialog)
#include "tst_handledialog.moc"
