/*
 * Plays one card verification from the card data to the logged upload, with a clip as the camera
 * and a local service as the server. The working directory is changed first, because photo.bmp and
 * conf.ini are relative paths; the settings, base URL and token follow, all before the window
 * exists. Afterwards the test rebuilds the request from the same inputs and compares it with what
 * the service logged.
 */
#include "TestClips.h"
#include "tests/support/DevService.h"
#include "tests/support/ModalAnswerer.h"

#include "capture/PhotoSteps.h"
#include "capture/live/QLiveDialog.h"
#include "capture/live/camera/CameraSettings.h"
#include "capture/live/camera/FaceDetector.h"
#include "core/ProcessValues.h"
#include "mainwindow/Veskar.h"
#include "verify/UploadFields.h"
#include "verify/UploadRequest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>

namespace {

// Used for the token, the window and the expected request alike; the bodies can match only if all
// three agree.
const char machine[] = "0123456789ABCDEF0123456789ABCDEF";

QLiveDialog *liveDialog()
{
    // Searches the top-level widgets because the test holds no pointer to the dialog; the result
    // is null if none exists.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QLiveDialog *>(widget))
            return dialog;
    return nullptr;
}

} // namespace

// A whole card verification with the camera backend fed by the moving portrait, against
// veskar-devservice.
class TestCameraVerification : public QObject
{
    Q_OBJECT

private slots:
    void cardVerificationSendsTheCameraFace();

private:
    QJsonObject loggedRequest(const QString &path);

    QTemporaryDir workDir;
    TestClips clips;
    DevService service;
};

QJsonObject TestCameraVerification::loggedRequest(const QString &path)
{
    // Fetches the log anew on each call and returns the first entry for the path. An empty object
    // means not logged yet, which the polling below relies on.
    for (const QJsonValue entry : service.admin("GET", "/dev/requests").toArray())
        if (entry["path"].toString() == path)
            return entry.toObject();
    return {};
}

void TestCameraVerification::cardVerificationSendsTheCameraFace()
{
    QVERIFY(service.start());
    const QByteArray token = service.activeToken(machine);
    QVERIFY(!token.isEmpty());
    QVERIFY(QDir::setCurrent(workDir.path()));
    QVERIFY(QFile::copy(VESKAR_SOURCE_DIR "/resources/samples/card_photo.bmp", "photo.bmp"));
    {
        // The enclosing scope destroys this object before the window is built, which writes the
        // values to the file.
        QSettings conf("conf.ini", QSettings::IniFormat);
        conf.setValue("device/livecontrol", "camera");
        conf.setValue("camera/device", clips.path(TestClips::MovingPortrait));
    }
    serverBaseUrl = service.baseUrl();
    netbarToken = token;
    ModalAnswerer operatorAtDesk;

    Veskar window(machine, nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The label is checked on the next line without waiting, so the whole flow, live capture
    // included, has to finish inside this call.
    window.update_info("张三", "男", "汉", "19900101", "11010519491231002X", "北京市东城区",
        "公安局", "20200101", "20400101", "");
    QCOMPARE(window.findChild<QLabel *>("label_result")->text(), QString("认证通过"));
    // No message box may have come up on the way.
    QVERIFY(operatorAtDesk.take().isEmpty());

    // The service received exactly the face the camera took: the body the client builds from
    // it, of the same size and beginning as the one logged.
    QLiveDialog *dialog = liveDialog();
    QVERIFY(dialog);
    // The values go by position. The card photo is encoded again from the same photo.bmp and the
    // face is taken from the dialog, so both must give the bytes that were sent.
    QString fields[uploadField::Count] = { "张三", "11010519491231002X",
        photoSteps::jpegBase64(QImage("photo.bmp")), dialog->image, QString() };
    const UploadRequest expected = UploadRequest::build(1, fields, token, machine);
    // The service logs a request once it has answered it, so the entry may come a little later.
    QJsonObject received;
    // The macro evaluates the expression again at each poll, so received ends up holding the entry
    // that was found.
    QTRY_VERIFY_WITH_TIMEOUT(!(received = loggedRequest("/checkwithidcard")).isEmpty(), 10000);
    const QByteArray logged = received["body"].toString().toUtf8();
    QCOMPARE(received["bodySize"].toInt(), expected.body.size());
    // The log may hold just the beginning of the body, so the size is compared separately and the
    // text as a prefix. An empty prefix would match anything, hence this check.
    QVERIFY(!logged.isEmpty());
    QCOMPARE(logged, expected.body.left(logged.size()));

    const QByteArray jpeg = QByteArray::fromBase64(dialog->image.toLatin1());
    QVERIFY(jpeg.startsWith("\xff\xd8\xff"));
    FaceDetector detector;
    QVERIFY(detector.load(CameraSettings::installedCascades()));
    const std::vector<uchar> bytes(jpeg.begin(), jpeg.end());
    // Finding one face again shows that the uploaded picture is a usable portrait and not merely a
    // valid JPEG.
    QCOMPARE(detector.observe(cv::imdecode(bytes, cv::IMREAD_COLOR)).faces, 1);
}

QTEST_MAIN(TestCameraVerification)
#include "tst_cameraverification.moc"
