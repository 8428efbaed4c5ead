/*
 * Delivers frames through one read() whatever the source. open() fills either m_still or
 * m_capture, and m_file only for a clip; read() tells the three cases apart by these members.
 * close() empties them all first, so nothing of an earlier source is replayed.
 */
#include "capture/live/camera/FrameSource.h"

#include "capture/live/camera/CameraSettings.h"

#include <QFile>
#include <QFileInfo>

#include <opencv2/imgcodecs.hpp>

namespace {

std::string localPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// Each open names its backend: trying them all also runs gphoto2's USB camera detection, which
// is slow and leaks memory on every open, and a clip is reopened at each of its ends.
constexpr int cameraBackend = cv::CAP_V4L2;
constexpr int clipBackend = cv::CAP_FFMPEG;

} // namespace

bool FrameSource::open(const CameraSettings &settings)
{
    close();
    return QFileInfo(settings.device).isFile() ? openFile(settings) : openCamera(settings);
}

void FrameSource::close()
{
    m_capture.release();
    m_still.release();
    m_file.clear();
    m_intervalMs = 0;
}

bool FrameSource::read(cv::Mat &frame)
{
    if (!m_still.empty()) {
        // A copy, because CameraWorker draws the face's box into the frame; on shared pixels it
        // would stay in every later read.
        frame = m_still.clone();
        return true;
    }
    if (m_capture.read(frame) && !frame.empty())
        return true;
    // A camera stops here, having no m_file; a clip is reopened at its first frame, once per call,
    // so an unreadable clip cannot loop.
    if (m_file.isEmpty() || !m_capture.open(localPath(m_file), clipBackend))
        return false;
    return m_capture.read(frame) && !frame.empty();
}

bool FrameSource::openCamera(const CameraSettings &settings)
{
    bool isIndex = false;
    const int index = settings.device.toInt(&isIndex);
    const bool opened = isIndex ? m_capture.open(index, cameraBackend)
                                : m_capture.open(localPath(settings.device), cameraBackend);
    if (!opened)
        return false;
    m_capture.set(cv::CAP_PROP_FRAME_WIDTH, settings.width);
    m_capture.set(cv::CAP_PROP_FRAME_HEIGHT, settings.height);
    m_capture.set(cv::CAP_PROP_FPS, settings.fps);
    return true;
}

bool FrameSource::openFile(const CameraSettings &settings)
{
    const std::string path = localPath(settings.device);
    double fps = settings.fps;
    if (cv::haveImageReader(path)) {
        m_still = cv::imread(path, cv::IMREAD_COLOR);
        if (m_still.empty())
            return false;
    } else {
        if (!m_capture.open(path, clipBackend))
            return false;
        fps = m_capture.get(cv::CAP_PROP_FPS) > 0 ? m_capture.get(cv::CAP_PROP_FPS) : fps;
        m_file = settings.device;
    }
    // A clip at 25 frames a second gives 40 ms; a camera keeps the 0 set by close().
    m_intervalMs = int(1000 / fps);
    return true;
}
