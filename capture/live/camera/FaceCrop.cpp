/*
 * Sizes an area from the face's width alone, shifts it into the frame and encodes that cut as
 * JPEG; an empty area or a failed encoding gives an empty array.
 */
#include "capture/live/camera/FaceCrop.h"

#include <opencv2/imgcodecs.hpp>

namespace {

// Of the face's width; the face sits a little above the photo's middle.
constexpr double cropWidth = 1.8;
constexpr double cropHeight = 2.4;
constexpr double lowered = 0.1;
constexpr int jpegQuality = 90;

} // namespace

QRect faceCropArea(const QRect &face, const QSize &frame)
{
    // A face 200 pixels wide gives 360 by 480, its centre 20 pixels below the face's.
    QRect area(0, 0, int(face.width() * cropWidth), int(face.width() * cropHeight));
    area.moveCenter(face.center() + QPoint(0, int(face.width() * lowered)));
    const QRect bounds(QPoint(), frame);
    // The + 1 offsets QRect's inclusive right edge; qMax keeps an area wider than the frame at 0,
    // to be cut below.
    area.moveLeft(qBound(0, area.left(), qMax(0, bounds.right() - area.width() + 1)));
    area.moveTop(qBound(0, area.top(), qMax(0, bounds.bottom() - area.height() + 1)));
    return area.intersected(bounds);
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
