#ifndef VESKAR_TESTCLIPS_H
#define VESKAR_TESTCLIPS_H

#include <QString>
#include <QTemporaryDir>

#include <opencv2/core.hpp>

// Short MJPG clips made at run time from real photographs (python3-skimage's astronaut and cat
// pictures), written into a temporary folder that lives as long as this object. 640x480 at
// 15 frames per second, about a second each; a FrameSource replays them in a loop.
class TestClips
{
public:
    enum Clip { MovingPortrait, StillPortrait, Cat, BlurredPortrait, DarkPortrait, FarPortrait };

    // The clip's path, written on first use; empty when it could not be written.
    QString path(Clip clip);
    // The portrait frame moved `dx` pixels to the right, face near the frame's middle.
    static cv::Mat portraitFrame(int dx);
    static cv::Mat catFrame();
    static cv::Mat blurred(cv::Mat frame);
    // Dimmed, with enough contrast left to pass the sharpness check.
    static cv::Mat dark(const cv::Mat &frame);
    // Shrunk into the middle of the frame: a customer standing back.
    static cv::Mat far(const cv::Mat &frame);

private:
    QTemporaryDir m_dir;
};

#endif // VESKAR_TESTCLIPS_H
