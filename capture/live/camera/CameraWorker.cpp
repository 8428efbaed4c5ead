#include "capture/live/camera/CameraWorker.h"

#include "capture/live/LiveStatus.h"
#include "capture/live/camera/FaceCrop.h"
#include "capture/live/camera/LatestFrame.h"
#include "core/ConsoleLine.h"

#include <QImage>

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {

constexpr int retryMs = 50; // between reads while the device gives no frame

const cv::Scalar qualifiedColour(80, 200, 0); // BGR
const cv::Scalar searchingColour(0, 170, 255);

} // namespace

CameraWorker::CameraWorker(LatestFrame *frames)
    : m_frames(frames)
    , m_timer(this)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CameraWorker::grab);
}

bool CameraWorker::open(const CameraSettings &settings)
{
    close();
    m_settings = settings;
    if (!loadCascades(settings.cascades))
        return false;
    if (!m_source.open(settings)) {
        consoleLine("camera not opened=", settings.device);
        return false;
    }
    m_sinceFrame.start();
    m_timer.start(0);
    return true;
}

void CameraWorker::close()
{
    m_timer.stop();
    m_detecting = false;
    m_source.close();
}

void CameraWorker::startDetection(int attempt)
{
    m_attempt = attempt;
    m_lastJudged = -1; // a new attempt is guided afresh
    m_detecting = true;
    m_rule.reset();
    m_attemptClock.start();
    m_sinceFrame.start();
}

bool CameraWorker::loadCascades(const QString &folder)
{
    if (m_cascadesLoaded == folder)
        return true;
    if (!m_detector.load(folder)) {
        consoleLine("camera cascade missing=", m_detector.errorString());
        return false;
    }
    m_cascadesLoaded = folder;
    return true;
}

void CameraWorker::grab()
{
    QElapsedTimer spent;
    spent.start();
    if (!processNextFrame()) {
        if (m_detecting && m_sinceFrame.elapsed() >= m_settings.noFramesMs)
            report(liveStatus::detectionFailed);
        m_timer.start(retryMs);
        return;
    }
    m_sinceFrame.start();
    m_timer.start(std::max(0, m_source.intervalMs() - int(spent.elapsed())));
}

// OpenCV reports its failures by exceptions, which must not leave this thread's event loop: a
// frame it cannot handle counts as no frame.
bool CameraWorker::processNextFrame()
{
    try {
        cv::Mat frame;
        if (!m_source.read(frame))
            return false;
        if (m_detecting)
            detect(frame);
        publish(frame);
        return true;
    } catch (const cv::Exception &e) {
        consoleLine("camera frame failed=", QByteArray(e.what()));
        return false;
    }
}

// Runs the rule on one frame and draws the face's box into it for the preview.
void CameraWorker::detect(cv::Mat &frame)
{
    const FaceObservation seen = m_detector.observe(frame);
    const bool taken = m_rule.feed(seen);
    if (int(m_rule.lastFrame()) != m_lastJudged) {
        m_lastJudged = int(m_rule.lastFrame());
        emit frameJudged(m_lastJudged);
    }
    if (taken)
        report(liveStatus::qualifiedImage, faceCropJpeg(frame, seen.face));
    else if (m_attemptClock.elapsed() >= m_settings.timeoutMs)
        report(liveStatus::noQualifiedImage);
    if (seen.faces == 0)
        return;
    const bool qualified = m_rule.lastFrame() == QualifiedImageRule::Frame::Qualified;
    const cv::Rect box(seen.face.x(), seen.face.y(), seen.face.width(), seen.face.height());
    cv::rectangle(frame, box, qualified ? qualifiedColour : searchingColour, 2);
}

void CameraWorker::report(int status, const QByteArray &jpeg)
{
    emit attemptEnded(m_attempt, status, jpeg);
    // A time limit only starts the search over; success and a lost camera end it.
    m_detecting = status == liveStatus::noQualifiedImage;
    m_rule.reset();
    m_attemptClock.start();
}

void CameraWorker::publish(cv::Mat &frame)
{
    // RGB32 is the format the painter scales fastest; the conversion stays on this thread.
    QImage image(frame.cols, frame.rows, QImage::Format_RGB32);
    cv::Mat bgra(frame.rows, frame.cols, CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
    cv::cvtColor(frame, bgra, cv::COLOR_BGR2BGRA);
    if (m_frames->put(image))
        emit frameAvailable();
}
