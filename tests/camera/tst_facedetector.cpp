/*
 * Feeds still frames to the face detector and checks what follows from its observation: the face
 * count, the rule's verdict and the cropped JPEG. One detector is loaded in initTestCase() and
 * shared; if loading fails, QtTest runs none of the tests. The crop geometry is also checked on
 * bare rectangles, without any picture.
 */
#include "TestClips.h"

#include "capture/live/camera/CameraSettings.h"
#include "capture/live/camera/FaceCrop.h"
#include "capture/live/camera/FaceDetector.h"
#include "capture/live/camera/QualifiedImageRule.h"

#include <QImage>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>

using Frame = QualifiedImageRule::Frame;
// Test data columns travel through QVariant, which needs the type declared.
Q_DECLARE_METATYPE(Frame)
Q_DECLARE_METATYPE(cv::Mat)

// The detector and the crop on real photographs: what the rule is fed must be what the picture
// shows.
class TestFaceDetector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void observe_data();
    void observe();
    void missingCascadesAreNamed();
    void cropIsAJpegOfTheFace();
    void cropAreaStaysInsideTheFrame();

private:
    FaceDetector detector;
};

void TestFaceDetector::initTestCase()
{
    // Takes the folder from default settings, so the default itself is tested as well.
    QVERIFY(detector.load(CameraSettings().cascades));
}

void TestFaceDetector::observe_data()
{
    // clang-format off
    QTest::addColumn<cv::Mat>("frame");
    QTest::addColumn<int>("faces");
    QTest::addColumn<Frame>("verdict");
    QTest::newRow("portrait") << TestClips::portraitFrame(0) << 1 << Frame::Qualified;
    QTest::newRow("portrait moved") << TestClips::portraitFrame(24) << 1 << Frame::Qualified;
    QTest::newRow("cat") << TestClips::catFrame() << 0 << Frame::NoFace;
    // The face is still counted here and in the dark row, so the verdict must come from the
    // picture quality and not from a failed detection.
    QTest::newRow("blurred portrait") << TestClips::blurred(TestClips::portraitFrame(0)) << 1
                                      << Frame::Blurred;
    QTest::newRow("dark portrait") << TestClips::dark(TestClips::portraitFrame(0)) << 1
                                   << Frame::Dark;
    // clang-format on
}

void TestFaceDetector::observe()
{
    QFETCH(cv::Mat, frame);
    QFETCH(int, faces);
    QFETCH(Frame, verdict);
    // Stops here if the clip gave no picture, before the detector gets the blame.
    QVERIFY(!frame.empty());
    const FaceObservation seen = detector.observe(frame);
    QCOMPARE(seen.faces, faces);
    QCOMPARE(QualifiedImageRule::judge(seen), verdict);
}

void TestFaceDetector::missingCascadesAreNamed()
{
    FaceDetector missing;
    QVERIFY(!missing.load(QStringLiteral("/nonexistent/haarcascades")));
    // The trailing slash shows that the message names a file inside the folder, not just the
    // folder.
    QVERIFY(missing.errorString().startsWith(QLatin1String("/nonexistent/haarcascades/")));
}

void TestFaceDetector::cropIsAJpegOfTheFace()
{
    const cv::Mat frame = TestClips::portraitFrame(0);
    const FaceObservation seen = detector.observe(frame);
    const QByteArray jpeg = faceCropJpeg(frame, seen.face);
    QVERIFY(jpeg.startsWith("\xff\xd8"));
    QImage image;
    QVERIFY(image.loadFromData(jpeg, "JPEG"));
    // Both calls get the same face and frame size, so the JPEG must have exactly the computed
    // area.
    QCOMPARE(image.size(), faceCropArea(seen.face, seen.frame).size());
    QVERIFY(image.width() > seen.face.width());

    const cv::Mat decoded
        = cv::imdecode(std::vector<uchar>(jpeg.begin(), jpeg.end()), cv::IMREAD_COLOR);
    // The crop must keep enough around the face for the detector to find it again.
    QCOMPARE(detector.observe(decoded).faces, 1);
}

void TestFaceDetector::cropAreaStaysInsideTheFrame()
{
    const QSize frame(640, 480);
    const QRect middle = faceCropArea(QRect(200, 150, 100, 100), frame);
    // A face of 100 gives 1.8 times its width and 2.4 times its height: 180 by 240.
    QCOMPARE(middle.size(), QSize(180, 240)); // the 3:4 of an identity photo
    QVERIFY(middle.contains(QRect(200, 150, 100, 100)));
    // Near an edge the area is moved, not shrunk: centred on x = 60 it would start at -30, so it
    // starts at 0, and its top is 240 so that it ends at 480.
    QCOMPARE(faceCropArea(QRect(10, 380, 100, 100), frame), QRect(0, 240, 180, 240));
    // A face of 300 asks for 540 by 720. The height is cut to the frame's 480 while the width
    // stays, so 3:4 is given up here.
    QCOMPARE(faceCropArea(QRect(0, 0, 300, 300), frame), QRect(0, 0, 540, 480));
}

QTEST_GUILESS_MAIN(TestFaceDetector)
#include "tst_facedetector.moc"
