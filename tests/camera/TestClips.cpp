/*
 * Renders a requested clip into the temporary folder on first use and hands back its path. Later
 * requests find the file there and skip the rendering. For a new clip, a per-clip function
 * supplies each frame by index to the video writer, and the blurred, dark and far variants are the
 * swinging portrait put through one more image step.
 */
#include "TestClips.h"

#include <QFile>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <functional>

namespace {

const cv::Size frameSize(640, 480);
constexpr int framesPerClip = 16;

cv::Mat picture(const char *name)
{
    const QByteArray path = QByteArray(VESKAR_SKIMAGE_DATA "/") + name;
    return cv::imread(path.toStdString(), cv::IMREAD_COLOR);
}

// Moves 3 pixels a frame to the right and back again, so the loop has no jump.
int swing(int frame)
{
    // Frames 0 to 8 give 0 to 24 pixels, frame 15 is back at 3, and the loop restarts at 0.
    const int half = framesPerClip / 2;
    return 3 * (frame < half ? frame : framesPerClip - frame);
}

bool writeClip(const QString &path, const std::function<cv::Mat(int)> &frameAt)
{
    cv::VideoWriter writer(QFile::encodeName(path).toStdString(),
        cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 15, frameSize);
    if (!writer.isOpened())
        return false;
    for (int i = 0; i < framesPerClip; ++i)
        writer.write(frameAt(i));
    return true;
}

} // namespace

QString TestClips::path(Clip clip)
{
    // Indexed by the Clip enum, as is frames below: all three must keep the same order.
    static const char *const names[]
        = { "moving.avi", "still.avi", "cat.avi", "blurred.avi", "dark.avi", "far.avi" };
    const QString file = m_dir.filePath(QLatin1String(names[clip]));
    if (QFile::exists(file))
        return file;
    const std::function<cv::Mat(int)> frames[] = {
        [](int i) { return portraitFrame(swing(i)); },
        [](int) { return portraitFrame(0); },
        [](int) { return catFrame(); },
        [](int i) { return blurred(portraitFrame(swing(i))); },
        [](int i) { return dark(portraitFrame(swing(i))); },
        [](int i) { return far(portraitFrame(swing(i))); },
    };
    return writeClip(file, frames[clip]) ? file : QString();
}

cv::Mat TestClips::portraitFrame(int dx)
{
    static const cv::Mat scaled = [] {
        cv::Mat big;
        cv::resize(picture("astronaut.png"), big, cv::Size(640, 640));
        return big;
    }();
    // Shifted right and down on a grey backdrop so the face sits near the frame's middle.
    const cv::Point offset(40 + dx, 77);
    // A fresh canvas for each call, so the shared scaled picture is never drawn on.
    cv::Mat frame(frameSize, CV_8UC3, cv::Scalar(90, 90, 90));
    const cv::Rect visible(0, 0, frameSize.width - offset.x, frameSize.height - offset.y);
    scaled(visible).copyTo(frame(visible + offset));
    return frame;
}

cv::Mat TestClips::catFrame()
{
    cv::Mat frame;
    cv::resize(picture("chelsea.png"), frame, frameSize);
    return frame;
}

cv::Mat TestClips::blurred(cv::Mat frame)
{
    // The Mat parameter shares its pixels with the argument, so the caller's frame is blurred too.
    cv::GaussianBlur(frame, frame, cv::Size(), 2.5);
    return frame;
}

cv::Mat TestClips::dark(const cv::Mat &frame)
{
    cv::Mat dimmed;
    // Results below 0 clamp to black: 200 becomes 55, 40 becomes 0.
    frame.convertTo(dimmed, -1, 0.35, -15);
    return dimmed;
}

cv::Mat TestClips::far(const cv::Mat &frame)
{
    cv::Mat small;
    cv::resize(frame, small, cv::Size(), 0.68, 0.68, cv::INTER_AREA);
    cv::Mat backdrop(frameSize, CV_8UC3, cv::Scalar(90, 90, 90));
    // The shrunk picture is 435x326, which puts its corner at (102, 77).
    const cv::Point offset((frameSize.width - small.cols) / 2, (frameSize.height - small.rows) / 2);
    small.copyTo(backdrop(cv::Rect(offset, small.size())));
    return backdrop;
}
