// Measures the camera backend at 640x480 on the moving-portrait clip:
//  1. frames per second of capture plus detection (read, detect, judge, preview conversion),
//     one frame after the other as the capture thread does them;
//  2. how long the GUI thread is held up while the live detection control streams with
//     detection running: the longest event the backend handles there (a new frame, a result),
//     the preview's paint, the time StartVedio and StopVedio take, and the worst delay of a 1 ms
//     timer on that thread (which also counts the scheduler's).
// Run on two cores with: taskset -c 0,1 build/bin/camera-bench [--seconds S]
#include "../TestClips.h"

#include "bench/support/BenchMain.h"
#include "capture/live/LiveDetectBackend.h"
#include "capture/live/LiveDetectWidget.h"
#include "capture/live/camera/CameraSettings.h"
#include "capture/live/camera/FaceDetector.h"
#include "capture/live/camera/FrameSource.h"
#include "capture/live/camera/QualifiedImageRule.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <opencv2/imgproc.hpp>

#include <cstdio>

namespace {

const char liveDetectControl[] = "{f968bf6f-304f-435d-a387-a9ab273d1fd7}";

// Times the events of the backend and the preview's paints on the GUI thread.
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool backend = qobject_cast<LiveDetectBackend *>(receiver) != nullptr;
        const bool paint = receiver == preview && event->type() == QEvent::Paint;
        if (!backend && !paint)
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 ns = clock.nsecsElapsed();
        qint64 &longest = backend ? longestBackendNs : longestPaintNs;
        longest = std::max(longest, ns);
        if (paint) {
            paintNs += ns;
            ++paints;
        }
        return handled;
    }

    QObject *preview = nullptr;
    qint64 longestBackendNs = 0;
    qint64 longestPaintNs = 0;
    qint64 paintNs = 0;
    int paints = 0;
};

void measureThroughput(const QString &clip, int seconds)
{
    CameraSettings settings;
    settings.device = clip;
    FrameSource source;
    FaceDetector detector;
    QualifiedImageRule rule;
    if (!source.open(settings) || !detector.load(settings.cascades)) {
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
        frame.cols, frame.rows, frames * 1000.0 / clock.elapsed(), frames, cv::getNumThreads());
}

void measureGuiStall(TimingApplication &app, const QString &clip, int seconds)
{
    QSettings conf("conf.ini", QSettings::IniFormat);
    conf.setValue("device/livecontrol", "camera");
    conf.setValue("camera/device", clip);
    conf.sync();
    LiveDetectWidget control;
    control.resize(691, 481); // as in the live dialog
    control.setControl(liveDetectControl);
    control.show();
    app.preview = &control;
    int passed = 0;
    QObject::connect(&control, &LiveDetectWidget::LiveDetectStatusEvent, [&](int status) {
        passed += status == 3;
        control.dynamicCall("StartFaceDetection"); // keep the detector busy for the whole run
    });

    // The dialogs make their control long before the first capture; the cascades load meanwhile.
    QThread::msleep(500);
    QElapsedTimer call;
    call.start();
    const bool started = control.dynamicCall("StartVedio").toBool();
    const qint64 startNs = call.nsecsElapsed();
    control.dynamicCall("StartFaceDetection");

    QElapsedTimer sinceTick;
    qint64 worstGap = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worstGap = std::max(worstGap, sinceTick.nsecsElapsed());
        sinceTick.start();
    });
    sinceTick.start();
    probe.start(1);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    QCoreApplication::exec();
    probe.stop();

    call.start();
    control.dynamicCall("StopVedio");
    const qint64 stopNs = call.nsecsElapsed();
    std::printf("GUI thread: StartVedio %s in %.2f ms, StopVedio %.3f ms, longest backend event "
                "%.3f ms; %d preview paints at %.2f ms on average, %.2f ms at most; worst gap of "
                "a 1 ms timer %.2f ms; %d qualified images in %d s\n",
        started ? "opened" : "FAILED", startNs / 1e6, stopNs / 1e6, app.longestBackendNs / 1e6,
        app.paints, app.paints ? app.paintNs / 1e6 / app.paints : 0.0, app.longestPaintNs / 1e6,
        worstGap / 1e6, passed, seconds);
}

} // namespace

int main(int argc, char **argv)
{
    const QCommandLineOption secondsOption(
        "seconds", "Seconds of each measurement (default 5).", "s", "5");
    BenchMain<TimingApplication> bench(argc, argv,
        "Capture and detection on a clip, and the GUI thread beside a running camera.",
        { secondsOption });
    const int seconds = bench.parser.value(secondsOption).toInt();
    TestClips clips;
    const QString clip = clips.path(TestClips::MovingPortrait);
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());
    measureThroughput(clip, seconds);
    measureGuiStall(bench.app, clip, seconds);
    return 0;
}
