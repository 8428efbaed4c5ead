#ifndef VESKAR_FACECROP_H
#define VESKAR_FACECROP_H

#include <QByteArray>
#include <QRect>

#include <opencv2/core.hpp>

// The part of the frame the live photo shows: the face with room for hair and chin, upright in
// the 3:4 shape of an identity photo; moved inside the frame where it fits, cut where it does not.
QRect faceCropArea(const QRect &face, const QSize &frame);
// That part of the frame as a JPEG file.
QByteArray faceCropJpeg(const cv::Mat &bgrFrame, const QRect &face);

#endif // VESKAR_FACECROP_H
