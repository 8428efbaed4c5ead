/*
 * Runs the two capture dialogs, QLiveDialog and QGaLiveDialog, against a simulated camera control
 * whose behaviour is set in conf.ini. A test writes the settings, builds a dialog, calls
 * startLive() and then exec(); the control raises status events until the dialog closes on a
 * success or the cancel button is clicked. What happened is read from the dialog's status and
 * image, the captured console lines, the answered message boxes and the preview's pixels. The
 * settings file is a relative path, so the working directory has to be switched to the temporary
 * folder before the first test, and the settings have to be written before the dialog is built.
 */
#include "capture/live/LiveDetectWidget.h"
#include "capture/live/QGaLiveDialog.h"
#include "capture/live/QLiveDialog.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/StdoutCapture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The face the sim returns by default, as the vendor control delivers it: base64 in lines of 76
// characters ended by CR LF.
QString sampleFaceWrapped()
{
    QFile file(":/samples/face.jpg");
    file.open(QIODevice::ReadOnly);
    const QByteArray text = file.readAll().toBase64();
    QString wrapped;
    // Each piece gets its line end, the last one too: 200 characters become lines of 76, 76 and
    // 48, each followed by CR LF.
    for (int at = 0; at < text.size(); at += 76)
        wrapped += QString::fromLatin1(text.mid(at, 76)) + "\r\n";
    return wrapped;
}

// Starts from an empty conf.ini, so nothing set by an earlier test or data row carries over.
void writeLiveSim(const QVariantMap &values)
{
    QSettings conf("conf.ini", QSettings::IniFormat);
    conf.clear();
    // The simulated camera, which on Windows is not the default.
    conf.setValue("device/livecontrol", "sim");
    conf.setValue("livesim/interval", 20);
    // Written after the defaults, so a test can replace them, as the unknown backend test does
    // with device/livecontrol.
    for (auto it = values.begin(); it != values.end(); ++it)
        conf.setValue(it.key(), it.value());
}

// Changes one key and leaves the others as they are. Tests call it after startLive(), so that the
// first start succeeds and a later call to the control meets the new value.
void setLiveSim(const QString &key, const QVariant &value)
{
    QSettings("conf.ini", QSettings::IniFormat).setValue(key, value);
}

// Collects the numbers in the order they were printed: "i=2" then "i=-1" with label "i=" gives 2,
// -1. Text that is not a number counts as 0, since toInt() reports failure that way.
QList<int> numbersAfter(const QList<QByteArray> &lines, const QByteArray &label)
{
    QList<int> values;
    for (const QByteArray &line : lines)
        if (line.startsWith(label))
            values.append(line.mid(label.size()).toInt());
    return values;
}

// The middle of the preview: dark when the camera is stopped, the sample face while it runs.
bool previewRuns(QDialog &dialog)
{
    auto *preview = dialog.findChild<LiveDetectWidget *>("axWidget");
    // grab() renders the widget even when its dialog is hidden, which lets the tests look at the
    // preview after exec() has returned.
    const QImage shot = preview->grab().toImage();
    return shot.pixelColor(shot.rect().center()) != QColor(18, 19, 22);
}

QPushButton *cancelButton(QDialog &dialog)
{
    return dialog.findChild<QPushButton *>("pushButton_cancel");
}

// Runs one capture as the flow does: startLive(), then exec(). The operator presses the cancel
// button after `cancelAfter` status events (0: as soon as the dialog shows; -1: never).
template <typename Dialog> bool capture(Dialog &dialog, int cancelAfter)
{
    // A dialog that did not start is not executed; false tells the caller so.
    if (!dialog.startLive())
        return false;
    auto *preview = dialog.template findChild<LiveDetectWidget *>("axWidget");
    // Counts from 1 at the first event, so a cancelAfter of 0 or -1 can't match here, and a
    // positive one matches a single time even if more events follow.
    int seen = 0;
    // Connected after the dialog's own slot, so the dialog has handled the event first.
    const auto watch = QObject::connect(preview, &LiveDetectWidget::LiveDetectStatusEvent, [&] {
        if (++seen == cancelAfter)
            QTest::mouseClick(cancelButton(dialog), Qt::LeftButton);
    });
    // Queued before exec(), because exec() blocks; the click is delivered once the dialog's own
    // event loop runs.
    if (cancelAfter == 0)
        QTimer::singleShot(0, cancelButton(dialog),
            [&] { QTest::mouseClick(cancelButton(dialog), Qt::LeftButton); });
    dialog.exec();
    // The lambda refers to locals of this call. The same dialog may be captured again, and its
    // next event would then reach variables that no longer exist.
    QObject::disconnect(watch);
    // Says that the capture ran, not that it succeeded; callers check the status for that.
    return true;
}

// A dialog of either kind right after its startLive().
struct StartedDialog
{
    std::unique_ptr<QDialog> dialog;
    bool started;
    // Copied while the concrete type is still known, as a QDialog pointer gives no access to it.
    int status;
};

template <typename Dialog> StartedDialog startDialog()
{
    auto dialog = std::make_unique<Dialog>(nullptr);
    const bool started = dialog->startLive();
    // Read before the return statement, where the pointer is moved out of `dialog` first and would
    // leave it null for any later use.
    const int status = dialog->status;
    return { std::move(dialog), started, status };
}

// Both kinds come back as the same type, so a test can choose the dialog from a bool in its data
// row.
StartedDialog startDialog(bool alternative)
{
    return alternative ? startDialog<QGaLiveDialog>() : startDialog<QLiveDialog>();
}

} // namespace

class TestLiveDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void liveDialogStatus_data();
    void liveDialogStatus();
    void gaLiveDialogStatus_data();
    void gaLiveDialogStatus();
    void secondCaptureStartsAtMinusOne();
    void escapeEndsACaptureAsCancelDoes_data();
    void escapeEndsACaptureAsCancelDoes();
    void cameraOrDetectionDoesNotStart_data();
    void cameraOrDetectionDoesNotStart();
    void liveDialogRestartThatFailsKeepsTheDialogOpen();
    void gaLiveDialogRestartThatFailsKeepsTheDialogOpen();
    void gaLiveDialogStaysWhileTheControlRefusesToStop();
    void unknownBackendIsACameraThatDoesNotStart();
    void unknownCallTextGivesAnInvalidResult();
    void formsAndFlags();
    void guidanceLineFollowsTheDetection_data();
    void guidanceLineFollowsTheDetection();

private:
    // Lives as long as the test object, because every conf.ini the tests write is in it; the
    // folder is removed with the object.
    QTemporaryDir workDir;
};

void TestLiveDialogs::initTestCase()
{
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
}

void TestLiveDialogs::cleanup()
{
    // Runs after each test and data row. Events are processed while it waits, so pending deletions
    // get done; a dialog or message box left behind fails here instead of disturbing the next row.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestLiveDialogs::liveDialogStatus_data()
{
    // clang-format off
    QTest::addColumn<QString>("events");
    // Rows with -1 must end on their own through a success, or exec() would not return; the others
    // need the operator's click.
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<QList<int>>("handled");
    QTest::addColumn<int>("status");
    QTest::newRow("1, 2, 3: success at 3") << "1,2,3" << -1 << QList<int>{1, 2, 3} << 3;
    QTest::newRow("3 at once") << "3" << -1 << QList<int>{3} << 3;
    // The click comes with the third event, so the status is that event's value, 0, and the dialog
    // is still open until then.
    QTest::newRow("1, 2, 0 are only recorded") << "1,2,0" << 3 << QList<int>{1, 2, 0} << 0;
    QTest::newRow("4 is not a success") << "4" << 1 << QList<int>{4} << 4;
    QTest::newRow("-2 is only recorded") << "-2" << 1 << QList<int>{-2} << -2;
    // -1 starts face detection again, so the sequence begins anew.
    QTest::newRow("-1 restarts face detection") << "2,-1" << 3 << QList<int>{2, -1, 2} << 2;
    // The event 3 would have been a success, but the click comes first: nothing is handled and the
    // status is still the -1 set by startLive().
    QTest::newRow("cancel before any event") << "3" << 0 << QList<int>{} << -1;
    // clang-format on
}

void TestLiveDialogs::liveDialogStatus()
{
    QFETCH(QString, events);
    QFETCH(int, cancelAfter);
    writeLiveSim({ { "livesim/events", events } });
    QLiveDialog dialog(nullptr);
    StdoutCapture out;
    QVERIFY(capture(dialog, cancelAfter));

    QTEST(numbersAfter(out.lines(), "i="), "handled");
    QTEST(dialog.status, "status");
    QVERIFY(dialog.isHidden());
    // Closing the dialog has to stop the camera too, on success as well as on cancel.
    QVERIFY(!previewRuns(dialog));
    // Only 3 delivers a picture here, and this dialog strips the line breaks the control put in,
    // unlike the alternative one.
    if (dialog.status == 3) {
        QString expected = sampleFaceWrapped();
        expected.remove("\r\n");
        QCOMPARE(dialog.image, expected);
    } else {
        QVERIFY(dialog.image.isEmpty());
    }
}

// For this dialog a value above 0 is a success that closes it, while 0 and below start a new
// attempt. The restarts column counts those failed attempts.
void TestLiveDialogs::gaLiveDialogStatus_data()
{
    // clang-format off
    QTest::addColumn<QString>("events");
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<QList<int>>("handled");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("restarts");
    QTest::newRow("1 is a success") << "1" << -1 << QList<int>{1} << 1 << 0;
    QTest::newRow("2 is a success") << "2" << -1 << QList<int>{2} << 2 << 0;
    // The 1 that follows in the sequence is not handled, because the dialog is finished at the 3.
    QTest::newRow("3 is a success") << "3,1" << -1 << QList<int>{3} << 3 << 0;
    QTest::newRow("17 is a success") << "17" << -1 << QList<int>{17} << 17 << 0;
    // A failed attempt starts over (status -1 again) and the sequence begins anew.
    QTest::newRow("0 restarts") << "0" << 2 << QList<int>{0, 0} << -1 << 2;
    QTest::newRow("-1 restarts") << "-1" << 1 << QList<int>{-1} << -1 << 1;
    // The click comes right after the first event, so the 5 is not reached. The status is -1 and
    // not -7, because the restart has already reset it.
    QTest::newRow("-7 restarts") << "-7,5" << 1 << QList<int>{-7} << -1 << 1;
    QTest::newRow("cancel before any event") << "1" << 0 << QList<int>{} << -1 << 0;
    // clang-format on
}

void TestLiveDialogs::gaLiveDialogStatus()
{
    QFETCH(QString, events);
    QFETCH(int, cancelAfter);
    QFETCH(int, restarts);
    writeLiveSim({ { "livesim/events", events } });
    QGaLiveDialog dialog(nullptr);
    StdoutCapture out;
    QVERIFY(capture(dialog, cancelAfter));

    const QList<QByteArray> lines = out.lines();
    QTEST(numbersAfter(lines, "GaLiveEvent="), "handled");
    QTEST(dialog.status, "status");
    QVERIFY(dialog.isHidden());
    QVERIFY(!previewRuns(dialog));
    // Each failed attempt prints one of these two lines, so their sum is the number of restarts:
    // the row with events "0" cancelled after two events gives 2.
    const int failed = lines.count("检测未通过,请重试") + lines.count("未获得质量合格的图片");
    QCOMPARE(failed, restarts);
    if (dialog.status > 0) {
        QVERIFY(lines.contains("检测通过"));
        // Kept exactly as the control gave it, line breaks and all.
        QCOMPARE(dialog.image, sampleFaceWrapped());
        // The console line is one line: the picture's line breaks are left out there.
        QVERIFY(lines.contains("img=" + sampleFaceWrapped().remove("\r\n").toLatin1()));
    } else {
        QVERIFY(dialog.image.isEmpty());
    }
}

// Uses one dialog for two captures in a row. The second is cancelled before any event, so the
// status it shows can only come from startLive() and not from the success before.
void TestLiveDialogs::secondCaptureStartsAtMinusOne()
{
    writeLiveSim({ { "livesim/events", "3" } });
    QLiveDialog live(nullptr);
    QVERIFY(capture(live, -1));
    QCOMPARE(live.status, 3);
    const QString first = live.image;
    QVERIFY(capture(live, 0));
    QCOMPARE(live.status, -1);
    QCOMPARE(live.image, first); // kept until the next success

    writeLiveSim({ { "livesim/events", "2" } });
    QGaLiveDialog ga(nullptr);
    QVERIFY(capture(ga, -1));
    QCOMPARE(ga.status, 2);
    QVERIFY(capture(ga, 0));
    QCOMPARE(ga.status, -1);
}

void TestLiveDialogs::escapeEndsACaptureAsCancelDoes_data()
{
    // clang-format off
    QTest::addColumn<bool>("alternative");
    QTest::newRow("capture dialog") << false;
    QTest::newRow("alternative dialog") << true;
    // clang-format on
}

// Escape (or a close request) must not leave the camera running behind a hidden dialog, where
// the alternative dialog would restart it after every failed attempt.
void TestLiveDialogs::escapeEndsACaptureAsCancelDoes()
{
    QFETCH(bool, alternative);
    writeLiveSim({ { "livesim/events", "" } });
    const StartedDialog live = startDialog(alternative);
    QVERIFY(live.started);
    QDialog *dialog = live.dialog.get();
    // Queued so that it runs inside exec(). Finding the preview running first gives the later
    // check its meaning: a camera that had not started would look stopped as well.
    QTimer::singleShot(0, dialog, [&] {
        QVERIFY(previewRuns(*dialog));
        // The button does not use Escape, so the key goes on to its parent, the dialog, which
        // takes it as a reject.
        QTest::keyClick(cancelButton(*dialog), Qt::Key_Escape);
    });
    dialog->exec();
    QVERIFY(dialog->isHidden());
    QVERIFY(!previewRuns(*dialog));
}

// The key column names the call that is made to fail, the box column the single message the
// operator then sees. The last row differs from the others: when live detection fails in the
// alternative dialog, the camera goes on running.
void TestLiveDialogs::cameraOrDetectionDoesNotStart_data()
{
    // clang-format off
    QTest::addColumn<bool>("alternative");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("cameraLeftRunning");
    QTest::newRow("camera") << false << "livesim/startvideo" << LiveDetectWidget::cameraFailureText() << false;
    QTest::newRow("face detection") << false << "livesim/startdetection" << "开始活体检测失败！"
                                    << false;
    QTest::newRow("alternative: camera") << true << "livesim/startvideo" << LiveDetectWidget::cameraFailureText()
                                         << false;
    QTest::newRow("alternative: live detection")
            << true << "livesim/startdetection" << "开始活体检测失败！" << true;
    // clang-format on
}

void TestLiveDialogs::cameraOrDetectionDoesNotStart()
{
    QFETCH(bool, alternative);
    QFETCH(QString, key);
    QFETCH(QString, box);
    QFETCH(bool, cameraLeftRunning);
    writeLiveSim({ { "livesim/events", "3" }, { key, 0 } });
    // Has to exist before the start, since the failure box opens inside startLive() and nothing
    // after that call runs until it is answered.
    ModalAnswerer operatorAtDesk;
    const StartedDialog live = startDialog(alternative);
    QVERIFY(!live.started);
    QCOMPARE(live.status, -1);
    QCOMPARE(operatorAtDesk.take(), QStringList { box });
    QVERIFY(live.dialog->isHidden());
    QCOMPARE(previewRuns(*live.dialog), cameraLeftRunning);
}

void TestLiveDialogs::liveDialogRestartThatFailsKeepsTheDialogOpen()
{
    writeLiveSim({ { "livesim/events", "-1" } });
    QLiveDialog dialog(nullptr);
    QVERIFY(dialog.startLive());
    // Set after the successful start, so it is the restart caused by the -1 event that fails and
    // not the start itself.
    setLiveSim("livesim/startdetection", 0);
    ModalAnswerer operatorAtDesk;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The status is -1 from startLive() on and proves nothing alone; the answered box shows
        // that the restart has been tried. The dialog must still be visible then.
        if (dialog.status == -1 && !operatorAtDesk.take().isEmpty()) {
            QVERIFY(dialog.isVisible());
            QTest::mouseClick(cancelButton(dialog), Qt::LeftButton);
        }
    });
    // The sequence [-1] raises one event; the box it causes is answered, then the operator cancels.
    StdoutCapture out;
    poll.start(20);
    dialog.exec();
    // A restart that had worked would have begun the sequence again and printed a second -1.
    QCOMPARE(numbersAfter(out.lines(), "i="), QList<int> { -1 });
    QCOMPARE(dialog.status, -1);
}

void TestLiveDialogs::gaLiveDialogRestartThatFailsKeepsTheDialogOpen()
{
    writeLiveSim({ { "livesim/events", "0" } });
    QGaLiveDialog dialog(nullptr);
    QVERIFY(dialog.startLive());
    // The alternative dialog starts the camera again on each new attempt, so failing this call is
    // enough to make its restart fail, and the camera message appears.
    setLiveSim("livesim/startvideo", 0);
    ModalAnswerer operatorAtDesk;
    QStringList boxes;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Gathered over all polls, so the comparison at the end would also notice a second box.
        boxes += operatorAtDesk.take();
        if (!boxes.isEmpty() && dialog.isVisible())
            QTest::mouseClick(cancelButton(dialog), Qt::LeftButton);
    });
    poll.start(20);
    dialog.exec();
    QCOMPARE(boxes, QStringList { LiveDetectWidget::cameraFailureText() });
    QCOMPARE(dialog.status, -1);
}

// While stopping the camera fails, neither the cancel button nor Escape may close the dialog. Once
// the control agrees to stop, the next click closes it.
void TestLiveDialogs::gaLiveDialogStaysWhileTheControlRefusesToStop()
{
    writeLiveSim({ { "livesim/events", "" }, { "livesim/stopvideo", 0 } });
    QGaLiveDialog dialog(nullptr);
    QVERIFY(dialog.startLive());
    QTimer::singleShot(0, &dialog, [&] {
        QTest::mouseClick(cancelButton(dialog), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QTest::keyClick(cancelButton(dialog), Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        // Without this exec() would not return. It works in the middle of a capture because the
        // setting is looked up when the stop is tried.
        setLiveSim("livesim/stopvideo", 1);
        QTest::mouseClick(cancelButton(dialog), Qt::LeftButton);
    });
    dialog.exec();
    QVERIFY(dialog.isHidden());
}

void TestLiveDialogs::unknownBackendIsACameraThatDoesNotStart()
{
    writeLiveSim({ { "device/livecontrol", "thermal" } });
    // In place before the dialog is built, because the unknown name is reported during
    // construction. The start later fails with the same box as a camera that is not there.
    StdoutCapture out;
    QLiveDialog dialog(nullptr);
    QVERIFY(out.lines().contains("livecontrol unknown: thermal"));
    ModalAnswerer operatorAtDesk;
    QVERIFY(!dialog.startLive());
    QCOMPARE(operatorAtDesk.take(), QStringList { LiveDetectWidget::cameraFailureText() });
}

void TestLiveDialogs::unknownCallTextGivesAnInvalidResult()
{
    writeLiveSim({});
    LiveDetectWidget control;
    QVERIFY(control.setControl("{f968bf6f-304f-435d-a387-a9ab273d1fd7}"));
    StdoutCapture out;
    // The control knows the call as "StartVedio", so the correctly spelled name is unknown to it.
    // An unknown call gives an invalid QVariant and one console line quoting the text.
    QVERIFY(!control.dynamicCall("StartVideo").isValid());
    QVERIFY(!control.dynamicCall("GetQualifiedImageByIndex(1)").isValid());
    QCOMPARE(out.lines(),
        (QList<QByteArray> { "live detection call unknown: StartVideo",
            "live detection call unknown: GetQualifiedImageByIndex(1)" }));
    // Known calls are accepted with or without the empty parentheses.
    QCOMPARE(control.dynamicCall("StartVedio"), QVariant(true));
    QCOMPARE(control.dynamicCall("StopVedio()"), QVariant(true));
}

void TestLiveDialogs::formsAndFlags()
{
    QLiveDialog live(nullptr);
    QGaLiveDialog ga(nullptr);
    QVERIFY(live.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(ga.windowFlags() & Qt::WindowStaysOnTopHint));
    // The element type is spelled out because the two addresses have different types and none
    // could be deduced from them.
    for (QDialog *dialog : std::initializer_list<QDialog *> { &live, &ga }) {
        QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dialog->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(dialog->isHidden());
    }
    // The sizes belong together: the cancel button is centred, as 280 + 111 leaves 280 of the 671
    // on the right, and 304 + 111 leaves 305 of the 720.
    QCOMPARE(live.size(), QSize(720, 540));
    QCOMPARE(ga.size(), QSize(671, 540));
    QCOMPARE(live.findChild<LiveDetectWidget *>("axWidget")->geometry(), QRect(14, 6, 691, 481));
    QCOMPARE(ga.findChild<LiveDetectWidget *>("axWidget")->geometry(), QRect(14, 6, 641, 481));
    QCOMPARE(cancelButton(live)->geometry(), QRect(304, 498, 111, 31));
    QCOMPARE(cancelButton(ga)->geometry(), QRect(280, 498, 111, 31));
}

// The line over the preview after each status event, as the customer reads it; the simulated
// control says what its values mean, the dialogs what a failed attempt does.
void TestLiveDialogs::guidanceLineFollowsTheDetection_data()
{
    // clang-format off
    QTest::addColumn<bool>("alternative");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("capture: facing, then moving") << false << "1,2" << QStringList{"请正对摄像头", "请眨眼或轻微转头"};
    // A 0 does not end or restart anything in this dialog, yet it changes the line; the -1 then
    // replaces it with the retry message.
    QTest::newRow("capture: nothing qualified, failed") << false << "0,-1" << QStringList{"请靠近一些", "检测未通过，正在重试"};
    QTest::newRow("alternative: restarts say why") << true << "-1" << QStringList{"检测未通过，正在重试"};
    QTest::newRow("alternative: standing back") << true << "0" << QStringList{"请靠近一些"};
    // clang-format on
}

// The number of expected lines decides how many events are awaited before the cancel click. The
// casts to the concrete dialogs hold because startDialog() chose the type by the same flag.
void TestLiveDialogs::guidanceLineFollowsTheDetection()
{
    QFETCH(bool, alternative);
    QFETCH(QString, events);
    QFETCH(QStringList, lines);
    writeLiveSim({ { "livesim/events", events } });
    StartedDialog started = startDialog(alternative);
    QVERIFY(started.started);
    auto *preview = started.dialog->findChild<LiveDetectWidget *>("axWidget");
    QVERIFY(preview->guidance().isEmpty());
    QStringList shown;
    // Connected after the dialog's own slot: what it shows once it has handled the event.
    connect(preview, &LiveDetectWidget::LiveDetectStatusEvent, this, [&] {
        // Events that still arrive after the click are not recorded, so they can't spoil the
        // comparison.
        if (shown.size() < lines.size())
            shown << preview->guidance();
        if (shown.size() == lines.size())
            QTest::mouseClick(cancelButton(*started.dialog), Qt::LeftButton);
    });
    started.dialog->exec();
    QCOMPARE(shown, lines);
    // A new capture starts without an old line.
    QVERIFY(alternative ? static_cast<QGaLiveDialog &>(*started.dialog).startLive()
                        : static_cast<QLiveDialog &>(*started.dialog).startLive());
    QVERIFY(preview->guidance().isEmpty());
    // This capture was started without exec(), so the click alone has to stop the camera before
    // the dialog is destroyed.
    QTest::mouseClick(cancelButton(*started.dialog), Qt::LeftButton);
}

// Creates the QApplication the widgets need. The moc file is included after it because the class
// with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestLiveDialogs)
#include "tst_livedialogs.moc"
