#ifndef VESKAR_FACECROP_H
#define VESKAR_FACECROP_H

#include <QByteArray>
#include <QRect>
#include <QString>

#include <opencv2/core.hpp>

// The part of the frame around the face, with a margin of this share of the face's size on
// every side, cut at the frame's edges.
QRect faceCropArea(const QRect &face, const QSize &frame);
// That part of the frame as a JPEG file.
QByteArray faceCropJpeg(const cv::Mat &bgrFrame, const QRect &face);
// Base64 text wrapped every 76 characters with CR LF, as the vendor control delivers images.
QString wrappedBase64(const QByteArray &data);

#endif // VESKAR_FACECROP_H
