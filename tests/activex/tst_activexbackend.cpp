// The "activex" live detection backend against the substitute control, registered in the test
// prefix with regsvr32 as on a café's PC: the calls by name, the status events through the
// connection point reaching both dialogs, and the control's faults.
#include "capture/PhotoSteps.h"
#include "capture/live/LiveDetectWidget.h"
#include "capture/live/QGaLiveDialog.h"
#include "capture/live/QLiveDialog.h"
#include "tests/support/ModalAnswerer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The class id under which the tests that use the widget directly create the control.
const char vendorClass[] = "{f968bf6f-304f-435d-a387-a9ab273d1fd7}";
// The older control of the tests, whose type library lacks StartLiveDetection.
const char olderClass[] = "{c4d5f3e2-b9c0-4174-b7ce-2158de658c0d}";

// The main control lies in the bin directory next to the tests' own, any other beside the test
// program. regsvr32 gets an absolute path with backslashes, so the change of working directory in
// initTestCase() does not matter.
QString controlDll(const char *name)
{
    const QString beside = QCoreApplication::applicationDirPath();
    const QString path = QString::fromLatin1(name) == QLatin1String("veskar-livecontrol")
        ? beside + "/../bin/veskar-livecontrol.dll"
        : beside + "/" + name + ".dll";
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// regsvr32 as an integrator runs it; its exit code (0: success).
int regsvr32(const char *dll, bool unregister = false)
{
    // Silent: without it regsvr32 shows its result in a message box, and the run would wait for
    // someone to close it.
    QStringList arguments { "/s" };
    if (unregister)
        arguments << "/u";
    // Waits for the program to end. A regsvr32 that cannot be started or crashes gives a negative
    // number, so a comparison with 0 catches that as well.
    return QProcess::execute("regsvr32", arguments << controlDll(dll));
}

QString callLogPath()
{
    // Follows the working directory, so it points into the temporary directory only after
    // initTestCase() has changed to it.
    return QDir::current().absoluteFilePath("calls.log");
}

void writeConf(const QVariantMap &values)
{
    QSettings conf("conf.ini", QSettings::IniFormat);
    // Drops what the test before had set. The values of the caller come last and so win over the
    // defaults below.
    conf.clear();
    conf.setValue("device/livecontrol", "activex");
    conf.setValue("livesim/interval", 20);
    conf.setValue("livesim/calllog", QDir::toNativeSeparators(callLogPath()));
    for (auto it = values.begin(); it != values.end(); ++it)
        conf.setValue(it.key(), it.value());
}

void setConf(const QString &key, const QVariant &value)
{
    // The temporary object writes the file when it is destroyed, at the end of this statement, so
    // the next call into the control can already find the new value.
    QSettings("conf.ini", QSettings::IniFormat).setValue(key, value);
}

// What reached the control since the last look, one entry per call, connection or end.
QStringList takeCalls()
{
    QFile log(callLogPath());
    // No file means that nothing was logged since the last look.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QStringList calls = QString::fromLatin1(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
    log.close();
    // Removed after reading, so each look starts from an empty log.
    log.remove();
    return calls;
}

// Breaks the base64 text into lines of 76 characters, each ended by CR LF, the last one too: 60
// bytes give 80 characters, so a line of 76 and one of 4.
QString wrappedBase64(const QByteArray &bytes)
{
    const QByteArray text = bytes.toBase64();
    QString wrapped;
    for (int at = 0; at < text.size(); at += 76)
        wrapped += QString::fromLatin1(text.mid(at, 76)) + "\r\n";
    return wrapped;
}

QString sampleFaceWrapped()
{
    QFile file(":/samples/face.jpg");
    file.open(QIODevice::ReadOnly);
    return wrappedBase64(file.readAll());
}

QPushButton *cancelButton(QDialog &dialog)
{
    return dialog.findChild<QPushButton *>("pushButton_cancel");
}

LiveDetectWidget *control(QDialog &dialog)
{
    return dialog.findChild<LiveDetectWidget *>("axWidget");
}

// One capture as the flow runs it: startLive(), then exec(). `thenEvents` is what every start of
// detection after the first raises. The operator cancels after `cancelAfterMs` (-1: never).
// The status values the dialog received, in order.
template <typename Dialog>
QList<int> capture(Dialog &dialog, const QString &thenEvents, int cancelAfterMs = -1)
{
    QList<int> received;
    // The first detection starts in here, with the events the test has set before. A failed start
    // gives an empty list and leaves those events as they are.
    if (!dialog.startLive())
        return received;
    // Changed between the first start and the event loop, so only a restart finds the new events.
    setConf("livesim/events", thenEvents);
    const auto watch = QObject::connect(control(dialog), &LiveDetectWidget::LiveDetectStatusEvent,
        [&](int value) { received.append(value); });
    // The button is the timer's context: were the dialog destroyed early, the click would be
    // dropped. It comes due inside exec(), whose event loop runs the timer.
    if (cancelAfterMs >= 0)
        QTimer::singleShot(cancelAfterMs, cancelButton(dialog),
            [&] { QTest::mouseClick(cancelButton(dialog), Qt::LeftButton); });
    dialog.exec();
    // The lambda refers to the local list, and the dialog may be used for another capture after
    // this returns.
    QObject::disconnect(watch);
    return received;
}

} // namespace

// The tests share one conf.ini, one call log and one registration of the control. init() renews
// the first two before each test; a test that changes the registration has to restore it itself.
class TestActiveXBackend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void callsReachTheControlByName();
    void failedCalls_data();
    void failedCalls();
    void liveDialogOutcomes_data();
    void liveDialogOutcomes();
    void gaLiveDialogOutcomes_data();
    void gaLiveDialogOutcomes();
    void destroyedDialogStopsTheCameraAndDisconnects();
    void unregisteredControlIsACameraThatDoesNotStart();
    void controlUnregisteredWhileADialogIsOpen();
    void methodMissingFromTheTypeLibrary();
    void imageThatIsNotAPicture();
    void controlThatNeverRaisesAnEvent_data();
    void controlThatNeverRaisesAnEvent();

private:
    QTemporaryDir workDir;
};

void TestActiveXBackend::initTestCase()
{
    QVERIFY(workDir.isValid());
    // Before anything else that uses a relative path: conf.ini and calls.log are meant to land in
    // the temporary directory.
    QVERIFY(QDir::setCurrent(workDir.path()));
    QCOMPARE(regsvr32("veskar-livecontrol"), 0);
}

void TestActiveXBackend::cleanupTestCase()
{
    QCOMPARE(regsvr32("veskar-livecontrol", true), 0);
}

void TestActiveXBackend::init()
{
    writeConf({});
    // Throws away what the test before left in the log, such as the calls made while its dialogs
    // were destroyed.
    takeCalls();
}

void TestActiveXBackend::cleanup()
{
    // Lets the event loop run until the last window is gone, and fails the test that left one
    // instead of disturbing the next.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Covers the ways to write a call: the bare name, the name with empty parentheses, and an argument
// passed along or written into the text.
void TestActiveXBackend::callsReachTheControlByName()
{
    auto widget = std::make_unique<LiveDetectWidget>();
    QVERIFY(widget->setControl(vendorClass));
    QCOMPARE(widget->dynamicCall("StartVedio"), QVariant(true));
    QCOMPARE(widget->dynamicCall("StartFaceDetection"), QVariant(true));
    QCOMPARE(widget->dynamicCall("StartLiveDetection"), QVariant(true));
    QCOMPARE(
        widget->dynamicCall("GetQualifiedImageByIndex(int)", 0), QVariant(sampleFaceWrapped()));
    QCOMPARE(widget->dynamicCall("GetQualifiedImageByIndex(0)").toByteArray(),
        sampleFaceWrapped().toLatin1());
    // Only index 0 has an image; the next one answers with an empty string.
    QCOMPARE(widget->dynamicCall("GetQualifiedImageByIndex(int)", 1), QVariant(QString()));
    QCOMPARE(widget->dynamicCall("StopVedio()"), QVariant(true));
    // Destroyed before the log is read, so the end of the connection and the release of the
    // control are in it.
    widget.reset();
    QCOMPARE(takeCalls(),
        (QStringList { "Advise", "StartVedio", "StartFaceDetection", "StartLiveDetection",
            "GetQualifiedImageByIndex", "GetQualifiedImageByIndex", "GetQualifiedImageByIndex",
            "StopVedio", "Unadvise", "Released" }));
}

// Each row names a setting under "livesim/", the answer it gets and the call that must then fail.
// "0" makes the control answer false, "exception" makes the call itself fail.
void TestActiveXBackend::failedCalls_data()
{
    // clang-format off
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("call");
    QTest::newRow("camera fails") << "startvideo" << "0" << QByteArray("StartVedio");
    QTest::newRow("camera raises") << "startvideo" << "exception" << QByteArray("StartVedio");
    QTest::newRow("face detection fails")
        << "startdetection" << "0" << QByteArray("StartFaceDetection");
    QTest::newRow("live detection raises")
        << "startdetection" << "exception" << QByteArray("StartLiveDetection");
    QTest::newRow("stop raises") << "stopvideo" << "exception" << QByteArray("StopVedio()");
    // clang-format on
}

// A false answer and an Invoke error both come back as false.
void TestActiveXBackend::failedCalls()
{
    QFETCH(QString, key);
    QFETCH(QString, answer);
    QFETCH(QByteArray, call);
    LiveDetectWidget widget;
    QVERIFY(widget.setControl(vendorClass));
    // The camera runs before the fault is set, so the detection and stop rows call a control in
    // its usual state.
    QCOMPARE(widget.dynamicCall("StartVedio"), QVariant(true));
    setConf("livesim/" + key, answer);
    QVERIFY(!widget.dynamicCall(call).toBool());
    // The same widget and control work again once the fault is taken away: a failed call leaves
    // nothing broken behind.
    setConf("livesim/" + key, 1);
    QVERIFY(widget.dynamicCall(call).toBool());
}

// `events` belongs to the first start of detection, `thenEvents` to each later one. `received` and
// `calls` are what the dialog and the control must have seen by the end.
void TestActiveXBackend::liveDialogOutcomes_data()
{
    // clang-format off
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("thenEvents");
    QTest::addColumn<QList<int>>("received");
    QTest::addColumn<QStringList>("calls");
    const QStringList success{"GetQualifiedImageByIndex", "StopVedio"};
    QTest::newRow("1, 2, 3: success at 3")
        << "1,2,3" << "" << QList<int>{1, 2, 3}
        << QStringList(QStringList{"StartVedio", "StartFaceDetection"} + success);
    // After -1 the dialog starts face detection again with the camera still on, hence the second
    // StartFaceDetection without a StopVedio before it. The 0 that follows restarts nothing, and 3
    // ends the capture.
    QTest::newRow("-1 restarts face detection")
        << "-1" << "0,3" << QList<int>{-1, 0, 3}
        << QStringList(
               QStringList{"StartVedio", "StartFaceDetection", "StartFaceDetection"} + success);
    // clang-format on
}

void TestActiveXBackend::liveDialogOutcomes()
{
    QFETCH(QString, events);
    QFETCH(QString, thenEvents);
    setConf("livesim/events", events);
    auto dialog = std::make_unique<QLiveDialog>(nullptr);
    QTEST(capture(*dialog, thenEvents), "received");
    QCOMPARE(dialog->status, 3);
    // This dialog removes the line breaks from the image; the alternative one keeps them.
    QCOMPARE(dialog->image, photoSteps::withoutLineBreaks(sampleFaceWrapped()));
    QVERIFY(dialog->isHidden());
    // The first entry, "Advise", is left out. The dialog still lives, so the list ends before
    // "Unadvise" and "Released".
    QTEST(QStringList(takeCalls().mid(1)), "calls");
}

void TestActiveXBackend::gaLiveDialogOutcomes_data()
{
    // clang-format off
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("thenEvents");
    QTest::addColumn<QList<int>>("received");
    QTest::addColumn<QStringList>("calls");
    const QStringList start{"StartVedio", "StartLiveDetection"};
    // Unlike the other dialog, this one stops the camera and starts it anew before it detects
    // again.
    const QStringList restart = QStringList(QStringList{"StopVedio"} + start);
    const QStringList success{"GetQualifiedImageByIndex", "StopVedio"};
    QTest::newRow("2 is a success") << "2" << "" << QList<int>{2} << QStringList(start + success);
    // The image is fetched once, after the 3: the 0 leads straight to the restart.
    QTest::newRow("0: no image, restart")
        << "0" << "3" << QList<int>{0, 3} << QStringList(start + restart + success);
    QTest::newRow("-1: failed, restart")
        << "-1" << "1" << QList<int>{-1, 1} << QStringList(start + restart + success);
    // clang-format on
}

void TestActiveXBackend::gaLiveDialogOutcomes()
{
    QFETCH(QString, events);
    QFETCH(QString, thenEvents);
    QFETCH(QList<int>, received);
    setConf("livesim/events", events);
    auto dialog = std::make_unique<QGaLiveDialog>(nullptr);
    QCOMPARE(capture(*dialog, thenEvents), received);
    // Several values count as success here, so the status is the one that ended the capture: 2 in
    // the first row, 3 and 1 in the others.
    QCOMPARE(dialog->status, received.last());
    // As the control gave it: base64 with CR LF line breaks.
    QCOMPARE(dialog->image, sampleFaceWrapped());
    QVERIFY(dialog->isHidden());
    QTEST(QStringList(takeCalls().mid(1)), "calls");
}

// The capture dialog stops the camera as it goes; the connection ends before the control does.
void TestActiveXBackend::destroyedDialogStopsTheCameraAndDisconnects()
{
    // With no events the detection never ends by itself, so the StopVedio in the log can only come
    // from the destruction.
    setConf("livesim/events", "");
    auto dialog = std::make_unique<QLiveDialog>(nullptr);
    QVERIFY(dialog->startLive());
    dialog.reset();
    QCOMPARE(takeCalls(),
        (QStringList {
            "Advise", "StartVedio", "StartFaceDetection", "StopVedio", "Unadvise", "Released" }));
}

void TestActiveXBackend::unregisteredControlIsACameraThatDoesNotStart()
{
    QCOMPARE(regsvr32("veskar-livecontrol", true), 0);
    // A failed check returns from the test at once; the guard then still registers the control for
    // the tests that follow.
    auto registerAgain = qScopeGuard([] { regsvr32("veskar-livecontrol"); });
    // Answers the failure message, which is modal and would otherwise hold startLive().
    ModalAnswerer operatorAtDesk;
    {
        QLiveDialog dialog(nullptr);
        QVERIFY(!dialog.startLive());
        QCOMPARE(dialog.status, -1);
        QCOMPARE(operatorAtDesk.take(), QStringList { LiveDetectWidget::cameraFailureText() });
    }
    // The guard gives way to an explicit registration, whose exit code can be checked.
    registerAgain.dismiss();
    QCOMPARE(regsvr32("veskar-livecontrol"), 0);
    // The next start creates the control that is there now.
    QLiveDialog dialog(nullptr);
    setConf("livesim/events", "3");
    capture(dialog, "3");
    QCOMPARE(dialog.status, 3);
}

// The control that was created keeps working; only a new one cannot be made.
void TestActiveXBackend::controlUnregisteredWhileADialogIsOpen()
{
    setConf("livesim/events", "1,3");
    QLiveDialog open(nullptr);
    QVERIFY(open.startLive());
    auto registerAgain = qScopeGuard([] { regsvr32("veskar-livecontrol"); });
    bool unregistered = false;
    // The first event unregisters the control while detection is under way. Once that has
    // succeeded, the left side is true and regsvr32 is not run again at the second event.
    QObject::connect(control(open), &LiveDetectWidget::LiveDetectStatusEvent,
        [&] { unregistered = unregistered || regsvr32("veskar-livecontrol", true) == 0; });
    open.exec();
    QVERIFY(unregistered);
    QCOMPARE(open.status, 3);
    setConf("livesim/events", "3");
    // A second capture in the same dialog needs no new control, so it works without the
    // registration.
    QCOMPARE(capture(open, "3"), QList<int> { 3 });

    ModalAnswerer operatorAtDesk;
    {
        // A new dialog has to create its control, which fails now and ends in the camera message.
        QGaLiveDialog another(nullptr);
        QVERIFY(!another.startLive());
    }
    QCOMPARE(operatorAtDesk.take(), QStringList { LiveDetectWidget::cameraFailureText() });
}

// The older control has face detection but no live detection: only the alternative dialog's
// start fails, and it leaves the camera running as that dialog always does.
void TestActiveXBackend::methodMissingFromTheTypeLibrary()
{
    QCOMPARE(regsvr32("veskar-livecontrol-nolive"), 0);
    auto unregister = qScopeGuard([] { regsvr32("veskar-livecontrol-nolive", true); });
    // Set before the dialogs are made, so both create the older control.
    setConf("device/livecontrolclsid", olderClass);
    setConf("livesim/events", "3");
    ModalAnswerer operatorAtDesk;
    {
        QGaLiveDialog alternative(nullptr);
        QVERIFY(!alternative.startLive());
        QCOMPARE(operatorAtDesk.take(), QStringList { "开始活体检测失败！" });
        // Read while the dialog lives: the missing method left no entry, and there is no StopVedio
        // after the failed start.
        QCOMPARE(takeCalls(), (QStringList { "Advise", "StartVedio" }));
    }
    QLiveDialog live(nullptr);
    // This dialog needs only face detection, so the same older control serves it to the end.
    QCOMPARE(capture(live, "3"), QList<int> { 3 });
    QCOMPARE(live.status, 3);
}

// Handed on as the control gave it; the picture loader finds no picture in it.
void TestActiveXBackend::imageThatIsNotAPicture()
{
    QFile text("not-a-picture.txt");
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no picture here\r\n");
    text.close();
    // The control gets an absolute path, as it need not resolve a relative one from the same
    // directory.
    setConf("livesim/image", QDir::toNativeSeparators(QFileInfo(text).absoluteFilePath()));
    setConf("livesim/events", "3");
    QLiveDialog dialog(nullptr);
    capture(dialog, "3");
    QCOMPARE(dialog.status, 3);
    // The 17 bytes make 24 characters of base64, too few for a line break within the text. The CR
    // LF at the end of the file is part of the encoded bytes and stays.
    QCOMPARE(dialog.image, QString::fromLatin1(QByteArray("no picture here\r\n").toBase64()));
    QVERIFY(photoSteps::fromBase64(dialog.image).isNull());
}

void TestActiveXBackend::controlThatNeverRaisesAnEvent_data()
{
    // clang-format off
    QTest::addColumn<bool>("alternative");
    QTest::newRow("capture dialog") << false;
    QTest::newRow("alternative dialog") << true;
    // clang-format on
}

void TestActiveXBackend::controlThatNeverRaisesAnEvent()
{
    QFETCH(bool, alternative);
    setConf("livesim/events", "");
    // Holds either dialog for the checks after the branches. The status is checked within them, as
    // QDialog has no such member.
    std::unique_ptr<QDialog> dialog;
    QList<int> received;
    if (alternative) {
        auto ga = std::make_unique<QGaLiveDialog>(nullptr);
        // The operator's cancel after 300 ms is the only way out of exec() here; the status must
        // still be -1 then.
        received = capture(*ga, "", 300);
        QCOMPARE(ga->status, -1);
        dialog = std::move(ga);
    } else {
        auto live = std::make_unique<QLiveDialog>(nullptr);
        received = capture(*live, "", 300);
        QCOMPARE(live->status, -1);
        dialog = std::move(live);
    }
    QVERIFY(received.isEmpty());
    QVERIFY(dialog->isHidden());
    // Read before the dialog is destroyed, so it is the cancel that stopped the camera.
    QCOMPARE(takeCalls().last(), QString("StopVedio"));
}

QTEST_MAIN(TestActiveXBackend)
#include "tst_activexbackend.moc"
