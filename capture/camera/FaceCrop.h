#ifndef VESKAR_FACECROP_H
#define VESKAR_FACECROP_H

#include <QByteArray>
#include <QRect>

#include <opencv2/core.hpp>

// The part of the frame around the face, with a margin of this share of the face's size on
// every side, cut at the frame's edges.
QRect faceCropArea(const QRect &face, const QSize &frame);
// That part of the frame as a JPEG file.
QByteArray faceCropJpeg(const cv::Mat &bgrFrame, const QRect &face);

#endif // VESKAR_FACECROP_H
