// Measures the camera backend at 640x480 on the moving-portrait clip:
//  1. frames per second of capture plus detection (read, detect, judge, preview conversion),
//     one frame after the other as the capture thread does them;
//  2. how long the backend holds up the GUI thread while it streams with detection running:
//     the longest event it handles there (a new frame, a result), the time startVideo and
//     stopVideo take, and the worst delay of a 1 ms timer on that thread (which also counts
//     the scheduler's).
// Run on two cores with: taskset -c 0,1 build/bin/camera-bench [--seconds S]
#include "../TestClips.h"

#include "capture/camera/CameraBackend.h"
#include "capture/camera/FaceDetector.h"
#include "capture/camera/FrameSource.h"
#include "capture/camera/QualifiedImageRule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QTimer>

#include <opencv2/imgproc.hpp>

#include <cstdio>

namespace {

// Times every event the watched object handles on the GUI thread.
class TimingApplication : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (receiver != watched)
            return QCoreApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const bool handled = QCoreApplication::notify(receiver, event);
        longestNs = std::max(longestNs, clock.nsecsElapsed());
        return handled;
    }

    QObject *watched = nullptr;
    qint64 longestNs = 0;
};

CameraSettings clipSettings(TestClips &clips)
{
    CameraSettings settings;
    settings.device = clips.path(TestClips::MovingPortrait);
    return settings;
}

void measureThroughput(TestClips &clips, int seconds)
{
    FrameSource source;
    FaceDetector detector;
    QualifiedImageRule rule;
    if (!source.open(clipSettings(clips)) || !detector.load(CameraSettings().cascades)) {
        std::printf("could not open the clip or the cascades\n");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    int frames = 0;
    cv::Mat frame;
    while (clock.elapsed() < seconds * 1000 && source.read(frame)) {
        rule.feed(detector.observe(frame));
        QImage preview(frame.cols, frame.rows, QImage::Format_RGB888);
        cv::Mat rgb(frame.rows, frame.cols, CV_8UC3, preview.bits(), preview.bytesPerLine());
        cv::cvtColor(frame, rgb, cv::COLOR_BGR2RGB);
        ++frames;
    }
    std::printf("capture + detection at %dx%d: %.1f frames per second (%d frames, %d threads)\n",
                frame.cols, frame.rows, frames * 1000.0 / clock.elapsed(), frames,
                cv::getNumThreads());
}

void measureGuiStall(TimingApplication &app, TestClips &clips, int seconds)
{
    CameraBackend camera(clipSettings(clips));
    app.watched = &camera;
    int shown = 0, passed = 0;
    QObject::connect(&camera, &LiveDetectBackend::frameReady, [&](const QImage &) { ++shown; });
    QObject::connect(&camera, &LiveDetectBackend::statusEvent, [&](int status) {
        passed += status == 3;
        camera.startFaceDetection(); // keep the detector busy for the whole run
    });

    // The dialogs make their backend long before the first capture; the cascades load meanwhile.
    QThread::msleep(500);
    QElapsedTimer call;
    call.start();
    const bool started = camera.startVideo();
    const qint64 startMs = call.elapsed();
    camera.startFaceDetection();

    QElapsedTimer sinceTick;
    qint64 worstGap = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worstGap = std::max(worstGap, sinceTick.nsecsElapsed());
        sinceTick.start();
    });
    sinceTick.start();
    probe.start(1);
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    probe.stop();

    call.start();
    camera.stopVideo();
    const qint64 stopNs = call.nsecsElapsed();
    std::printf("GUI thread: longest backend event %.3f ms, startVideo %s in %lld ms, stopVideo "
                "%.3f ms, worst gap of a 1 ms timer %.2f ms; %d preview frames, %d qualified "
                "images in %d s\n",
                app.longestNs / 1e6, started ? "opened" : "FAILED", startMs, stopNs / 1e6,
                worstGap / 1e6, shown, passed, seconds);
}

} // namespace

int main(int argc, char **argv)
{
    TimingApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--seconds"));
    const int seconds = at > 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : 5;
    TestClips clips;
    measureThroughput(clips, seconds);
    measureGuiStall(app, clips, seconds);
    return 0;
}
