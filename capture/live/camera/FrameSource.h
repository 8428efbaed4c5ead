#ifndef VESKAR_FRAMESOURCE_H
#define VESKAR_FRAMESOURCE_H

#include <QString>

#include <opencv2/videoio.hpp>

struct CameraSettings;

// Where frames come from: a camera, or a video or picture file replayed as if it were one.
class FrameSource
{
public:
    bool open(const CameraSettings &settings);
    void close();

    // The next frame in BGR order; a file starts over at its end. False when none came.
    bool read(cv::Mat &frame);
    // Milliseconds to wait between two reads: a camera paces itself, a file goes at its rate.
    int intervalMs() const { return m_intervalMs; }

private:
    bool openCamera(const CameraSettings &settings);
    bool openFile(const CameraSettings &settings);

    cv::VideoCapture m_capture;
    cv::Mat m_still;
    QString m_file; // empty for a camera
    int m_intervalMs = 0;
};

#endif // VESKAR_FRAMESOURCE_H
