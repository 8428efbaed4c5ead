#ifndef VESKAR_FACEDETECTOR_H
#define VESKAR_FACEDETECTOR_H

#include "capture/live/camera/FaceObservation.h"

#include <QString>

#include <opencv2/objdetect.hpp>

// Finds frontal faces and their eyes with OpenCV's Haar cascades and measures what the
// qualified-image rule needs.
class FaceDetector
{
public:
    // Loads the frontal face and eye cascades from `folder`; false, with the reason in
    // errorString(), when either is missing or unreadable.
    bool load(const QString &folder);
    QString errorString() const { return m_error; }

    FaceObservation observe(const cv::Mat &bgrFrame);

private:
    bool bothEyes(const cv::Mat &grey, const cv::Rect &face);

    cv::CascadeClassifier m_faces;
    cv::CascadeClassifier m_eyes;
    QString m_error;
};

#endif // VESKAR_FACEDETECTOR_H
