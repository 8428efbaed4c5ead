/*
 * Runs CameraBackend through failed starts, a lost camera, a busy receiver and a stop with
 * restart, using clip files in place of a device. Commands go in as direct calls, and results come
 * back through two signals, frameReady and statusEvent, which spies record. Several tests depend
 * on when the test thread runs its event loop: sleeping lets queued deliveries pile up, while the
 * waiting macros and qWait() let them through. The time limit in the settings matters too, since
 * running out of it yields a status of its own.
 */
#include "TestClips.h"
#include "tests/support/StdoutCapture.h"

#include "capture/live/camera/CameraBackend.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

// Generous: the suite runs on a loaded machine, and a 0 needs the whole time limit to pass.
constexpr int waitMs = 30000;

// True when this process still holds `path` open.
bool fileIsOpen(const QString &path)
{
    const QFileInfo target(path);
    // On Linux each entry here is a symlink from a descriptor number to what it has open, so the
    // file is found whichever library opened it.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System also lists pipes, sockets and dangling links; their targets do not match the
    // path.
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::Files))
        if (fd.symLinkTarget() == target.absoluteFilePath())
            return true;
    return false;
}

} // namespace

// The backend on a thread of its own, fed by clips of real photographs.
class TestCameraBackend : public QObject
{
    Q_OBJECT

private slots:
    void startFailures_data();
    void startFailures();
    void lostCameraReportsMinusOne();
    void busyGuiGetsOnlyTheNewestFrame();
    void stopReleasesTheDeviceAndDropsResults();

private:
    // The default limit suits tests that expect no status; the others pass waitMs so that a 0
    // cannot come before the status they look for.
    CameraSettings settingsFor(TestClips::Clip clip, int timeoutMs = 1500);

    TestClips clips;
};

CameraSettings TestCameraBackend::settingsFor(TestClips::Clip clip, int timeoutMs)
{
    CameraSettings settings;
    settings.device = clips.path(clip);
    settings.timeoutMs = timeoutMs;
    return settings;
}

void TestCameraBackend::startFailures_data()
{
    // clang-format off
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("cascades");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("no such device") << "/nonexistent/video9" << CameraSettings::installedCascades()
                                    << QByteArray("camera not opened=/nonexistent/video9\n");
    // Only the folder and slash are expected, so the test does not depend on which cascade file is
    // missed first. The empty device keeps the clip, leaving the cascades as the only fault.
    QTest::newRow("cascades missing") << QString() << "/nonexistent"
                                      << QByteArray("camera cascade missing=/nonexistent/");
    // clang-format on
}

void TestCameraBackend::startFailures()
{
    QFETCH(QString, device);
    QFETCH(QString, cascades);
    QFETCH(QByteArray, line);
    CameraSettings settings = settingsFor(TestClips::MovingPortrait);
    if (!device.isEmpty())
        settings.device = device;
    settings.cascades = cascades;
    StdoutCapture out;
    CameraBackend camera(settings);
    QVERIFY(!camera.startVideo());
    QVERIFY(!camera.startDetection());
    // Stopping must succeed even though neither start did.
    QVERIFY(camera.stopVideo());
    QVERIFY2(out.text().contains(line), out.text().constData());
}

// A camera that stops delivering (here: its file vanishes and cannot be replayed).
void TestCameraBackend::lostCameraReportsMinusOne()
{
    const QString clip = QDir::temp().filePath(
        QStringLiteral("veskar-lost-camera-%1.avi").arg(QCoreApplication::applicationPid()));
    // QFile::copy() refuses to overwrite, so a leftover from an earlier process with the same id
    // has to go first.
    QFile::remove(clip);
    QVERIFY(QFile::copy(clips.path(TestClips::Cat), clip));
    CameraSettings settings = settingsFor(TestClips::Cat, waitMs);
    settings.device = clip;
    // Far below the 30000 ms limit, so that the missing frames are noticed long before the limit
    // could report 0.
    settings.noFramesMs = 800;
    CameraBackend camera(settings);
    QSignalSpy events(&camera, &CameraBackend::statusEvent);
    QVERIFY(camera.startVideo());
    QVERIFY(camera.startDetection());
    // Unlinking does not disturb a reader that already has the file open, so the loss shows only
    // once the clip has to be opened again.
    QVERIFY(QFile::remove(clip));
    QTRY_VERIFY_WITH_TIMEOUT(!events.isEmpty(), waitMs);
    QCOMPARE(events.first().first().toInt(), -1);
}

void TestCameraBackend::busyGuiGetsOnlyTheNewestFrame()
{
    CameraBackend camera(settingsFor(TestClips::MovingPortrait));
    QSignalSpy frames(&camera, &CameraBackend::frameReady);
    QVERIFY(camera.startVideo());
    QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), waitMs);
    QCOMPARE(frames.first().first().value<QImage>().size(), QSize(640, 480));

    frames.clear();
    // A plain sleep, because qWait() would run the event loop and deliver the frames one by one.
    QThread::msleep(1000); // about 15 frames arrive meanwhile
    QCoreApplication::processEvents();
    // Two are allowed because another frame may come in while the events are being processed.
    QVERIFY2(frames.size() <= 2, QByteArray::number(frames.size()).constData());
}

void TestCameraBackend::stopReleasesTheDeviceAndDropsResults()
{
    const QString clip = clips.path(TestClips::MovingPortrait);
    CameraBackend camera(settingsFor(TestClips::MovingPortrait, waitMs));
    QSignalSpy frames(&camera, &CameraBackend::frameReady);
    QSignalSpy events(&camera, &CameraBackend::statusEvent);
    QVERIFY(camera.startVideo());
    QVERIFY(camera.startDetection());
    QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), waitMs);
    // Without this check, the one after the stop could pass for a file that was never open.
    QVERIFY(fileIsOpen(clip));

    QThread::msleep(3000); // the portrait qualifies meanwhile, its result waits in the queue
    QVERIFY(camera.stopVideo());
    // No event loop turn lies between the stop and this line, so the null image must have been
    // emitted by the time stopVideo() returns.
    QVERIFY(frames.last().first().value<QImage>().isNull()); // the preview is cleared
    const int framesAtStop = frames.size();
    // Runs the event loop, so anything still queued from before the stop would show up in the
    // spies now.
    QTest::qWait(500);
    QVERIFY(events.isEmpty());
    QCOMPARE(frames.size(), framesAtStop);
    QTRY_VERIFY_WITH_TIMEOUT(!fileIsOpen(clip), waitMs);

    // The next capture starts afresh on the same backend.
    QVERIFY(camera.startVideo());
    QVERIFY(camera.startDetection());
    QTRY_VERIFY_WITH_TIMEOUT(!events.isEmpty(), waitMs);
    // The spy was still empty after the stop, so this first event belongs to the second capture.
    QCOMPARE(events.first().first().toInt(), 3);
}

QTEST_GUILESS_MAIN(TestCameraBackend)
#include "tst_camerabackend.moc"
