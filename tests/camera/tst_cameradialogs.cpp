#include "TestClips.h"
#include "tests/support/ModalAnswerer.h"

#include "capture/live/LiveDetectWidget.h"
#include "capture/live/QGaLiveDialog.h"
#include "capture/live/QLiveDialog.h"
#include "capture/live/camera/CameraSettings.h"
#include "capture/live/camera/FaceDetector.h"

#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>

Q_DECLARE_METATYPE(TestClips::Clip)

namespace {

constexpr int noStatus = -100;

// A clip that should qualify gets all the time a loaded machine may need; the others a short
// time limit, since each of them ends with 0 only when it has passed.
void useCamera(const QString &device, int timeoutMs = 1500,
    const QString &cascades = CameraSettings::installedCascades())
{
    QSettings conf("conf.ini", QSettings::IniFormat);
    conf.clear();
    conf.setValue("device/livecontrol", "camera");
    conf.setValue("camera/device", device);
    conf.setValue("camera/timeout", timeoutMs);
    conf.setValue("camera/cascades", cascades);
}

// One capture as the flow runs it: startLive(), then exec(). The operator cancels once the first
// status arrived and the dialog is still open, or when nothing came for a long time.
template <typename Dialog> int firstStatus(Dialog &dialog, QString *guidance = nullptr)
{
    if (!dialog.startLive())
        return noStatus;
    auto *control = dialog.template findChild<LiveDetectWidget *>("axWidget");
    auto *cancel = dialog.template findChild<QPushButton *>("pushButton_cancel");
    const auto pressCancel = [&] {
        if (dialog.isVisible())
            QTest::mouseClick(cancel, Qt::LeftButton);
    };
    int first = noStatus;
    // Connected after the dialog's own slot, so the dialog has handled the event first.
    const auto watch
        = QObject::connect(control, &LiveDetectWidget::LiveDetectStatusEvent, [&](int status) {
              if (first == noStatus) {
                  first = status;
                  if (guidance)
                      *guidance = control->guidance();
              }
              pressCancel();
          });
    QTimer::singleShot(30000, cancel, pressCancel);
    dialog.exec();
    QObject::disconnect(watch);
    return first;
}

int facesIn(const QByteArray &jpeg)
{
    FaceDetector detector;
    if (!detector.load(CameraSettings::installedCascades()))
        return -1;
    const std::vector<uchar> bytes(jpeg.begin(), jpeg.end());
    return detector.observe(cv::imdecode(bytes, cv::IMREAD_COLOR)).faces;
}

} // namespace

// Both live dialogs with the camera backend behind their control, fed by clips of real photos.
class TestCameraDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void statusTheDialogsReceive_data();
    void statusTheDialogsReceive();
    void cameraThatDoesNotStart_data();
    void cameraThatDoesNotStart();

private:
    QTemporaryDir workDir;
    TestClips clips;
};

void TestCameraDialogs::initTestCase()
{
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
}

void TestCameraDialogs::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestCameraDialogs::statusTheDialogsReceive_data()
{
    // clang-format off
    QTest::addColumn<bool>("alternative");
    QTest::addColumn<TestClips::Clip>("clip");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("guidance"); // over the preview when the time limit passed
    QTest::newRow("moving portrait") << false << TestClips::MovingPortrait << 3 << QString();
    QTest::newRow("still portrait") << false << TestClips::StillPortrait << 0 << "请眨眼或轻微转头";
    QTest::newRow("cat") << false << TestClips::Cat << 0 << "请正对摄像头";
    QTest::newRow("blurred portrait") << false << TestClips::BlurredPortrait << 0 << "请正对摄像头";
    QTest::newRow("dark portrait") << false << TestClips::DarkPortrait << 0 << "光线太暗";
    QTest::newRow("customer standing back") << false << TestClips::FarPortrait << 0 << "请靠近一些";
    QTest::newRow("alternative: moving portrait") << true << TestClips::MovingPortrait << 3 << QString();
    QTest::newRow("alternative: still portrait") << true << TestClips::StillPortrait << 0 << QString();
    // clang-format on
}

void TestCameraDialogs::statusTheDialogsReceive()
{
    QFETCH(bool, alternative);
    QFETCH(TestClips::Clip, clip);
    QFETCH(int, status);
    useCamera(clips.path(clip), status == 3 ? 25000 : 1500);
    QString image;
    if (alternative) {
        QGaLiveDialog dialog(nullptr);
        QCOMPARE(firstStatus(dialog), status);
        QCOMPARE(dialog.status, status == 3 ? 3 : -1); // a failed attempt starts over
        image = dialog.image;
        QCOMPARE(image.contains("\r\n"), status == 3); // kept as the control gave it
    } else {
        QLiveDialog dialog(nullptr);
        QString guidance;
        QCOMPARE(firstStatus(dialog, &guidance), status);
        QCOMPARE(dialog.status, status);
        if (status == 0)
            QTEST(guidance, "guidance"); // the rule the frames failed
        image = dialog.image;
        QVERIFY(!image.contains('\n'));
    }
    QCOMPARE(image.isEmpty(), status != 3);
    if (status == 3)
        QCOMPARE(facesIn(QByteArray::fromBase64(image.toLatin1())), 1);
}

void TestCameraDialogs::cameraThatDoesNotStart_data()
{
    // clang-format off
    QTest::addColumn<bool>("alternative");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("cascades");
    const QString installed = CameraSettings::installedCascades();
    QTest::newRow("no such device") << false << "/nonexistent/video9" << installed;
    QTest::newRow("alternative: no such device") << true << "/nonexistent/video9" << installed;
    QTest::newRow("cascades missing") << false << QString() << "/nonexistent";
    // clang-format on
}

void TestCameraDialogs::cameraThatDoesNotStart()
{
    QFETCH(bool, alternative);
    QFETCH(QString, device);
    QFETCH(QString, cascades);
    useCamera(device.isEmpty() ? clips.path(TestClips::MovingPortrait) : device, 1500, cascades);
    ModalAnswerer operatorAtDesk;
    if (alternative)
        QVERIFY(!QGaLiveDialog(nullptr).startLive());
    else
        QVERIFY(!QLiveDialog(nullptr).startLive());
    QCOMPARE(operatorAtDesk.take(), QStringList { LiveDetectWidget::cameraFailureText() });
}

QTEST_MAIN(TestCameraDialogs)
#include "tst_cameradialogs.moc"
