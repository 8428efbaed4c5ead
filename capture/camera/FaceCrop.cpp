/*
 * Cuts a face with its margin out of a frame and encodes it as JPEG, returning empty bytes when no
 * part lies inside the frame or the encoding fails.
 */
#include "capture/camera/FaceCrop.h"

#include <opencv2/imgcodecs.hpp>

namespace {

constexpr double margin = 0.4;
constexpr int jpegQuality = 90;

} // namespace

QRect faceCropArea(const QRect &face, const QSize &frame)
{
    // Fractions are dropped: a face 101 wide gets 40 more on each side, 181 before the cut.
    const int dx = int(face.width() * margin);
    const int dy = int(face.height() * margin);
    return face.adjusted(-dx, -dy, dx, dy).intersected(QRect(QPoint(), frame));
}

QByteArray faceCropJpeg(const cv::Mat &bgrFrame, const QRect &face)
{
    const QRect area = faceCropArea(face, QSize(bgrFrame.cols, bgrFrame.rows));
    if (area.isEmpty())
        return {};
    std::vector<uchar> jpeg;
    const cv::Rect cut(area.x(), area.y(), area.width(), area.height());
    if (!cv::imencode(".jpg", bgrFrame(cut), jpeg, { cv::IMWRITE_JPEG_QUALITY, jpegQuality }))
        return {};
    return QByteArray(reinterpret_cast<const char *>(jpeg.data()), int(jpeg.size()));
}
