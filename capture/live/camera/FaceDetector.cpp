/*
 * Turns one frame into the measurements the qualified-image rule judges. load() must succeed
 * before observe(), which finds faces on a contrast-equalised grey copy, keeps the largest and
 * looks for eyes inside it. Sharpness and brightness are measured on that face alone.
 */
#include "capture/live/camera/FaceDetector.h"

#include "capture/live/camera/QualifiedImageRule.h"

#include <QDir>
#include <QFileInfo>

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {

const char faceCascade[] = "haarcascade_frontalface_alt2.xml";
const char eyeCascade[] = "haarcascade_eye.xml";

// Faces smaller than the rule accepts are not searched for at all, which keeps detection fast.
cv::Size smallestFace(const cv::Mat &frame)
{
    // Four fifths of the rule's minimum, so a slightly small face is still found and judged
    // TooSmall: at 640 pixels wide, 92 against the rule's 115.2.
    const int side = int(QualifiedImageRule::minFaceWidth * frame.cols * 0.8);
    return cv::Size(side, side);
}

double laplacianVariance(const cv::Mat &grey)
{
    cv::Mat laplacian;
    cv::Laplacian(grey, laplacian, CV_64F);
    cv::Scalar mean, deviation;
    cv::meanStdDev(laplacian, mean, deviation);
    // The deviation squared is the variance; blur weakens edges and lowers it.
    return deviation[0] * deviation[0];
}

bool loadCascade(cv::CascadeClassifier &cascade, const QString &path, QString *error)
{
    if (QFileInfo(path).isFile() && cascade.load(QFile::encodeName(path).toStdString()))
        return true;
    *error = path;
    return false;
}

} // namespace

bool FaceDetector::load(const QString &folder)
{
    const QDir dir(folder);
    // The && stops at the first failure, so m_error keeps the path of the file that failed.
    return loadCascade(m_faces, dir.filePath(QLatin1String(faceCascade)), &m_error)
        && loadCascade(m_eyes, dir.filePath(QLatin1String(eyeCascade)), &m_error);
}

FaceObservation FaceDetector::observe(const cv::Mat &bgrFrame)
{
    FaceObservation seen;
    seen.frame = QSize(bgrFrame.cols, bgrFrame.rows);
    cv::Mat grey, equalised;
    cv::cvtColor(bgrFrame, grey, cv::COLOR_BGR2GRAY);
    cv::equalizeHist(grey, equalised);

    std::vector<cv::Rect> faces;
    m_faces.detectMultiScale(equalised, faces, 1.1, 4, 0, smallestFace(bgrFrame));
    seen.faces = int(faces.size());
    if (faces.empty())
        return seen;
    const cv::Rect face = *std::max_element(faces.begin(), faces.end(),
        [](const cv::Rect &a, const cv::Rect &b) { return a.area() < b.area(); });
    seen.face = QRect(face.x, face.y, face.width, face.height);
    seen.bothEyes = bothEyes(equalised, face);
    // Sharpness and exposure on the camera's own grey levels, not the equalised ones.
    seen.sharpness = laplacianVariance(grey(face));
    seen.brightness = cv::mean(grey(face))[0];
    return seen;
}

// Eyes are looked for in the upper part of the face only; one must lie on each side.
bool FaceDetector::bothEyes(const cv::Mat &grey, const cv::Rect &face)
{
    const cv::Rect upper(face.x, face.y, face.width, face.height * 6 / 10);
    std::vector<cv::Rect> eyes;
    const int side = std::max(face.width / 8, 12);
    m_eyes.detectMultiScale(grey(upper), eyes, 1.1, 3, 0, cv::Size(side, side));
    // Eye positions are relative to the cut-out, so face.x does not enter. In a face 160 wide the
    // middle is 80: an eye at x 30, 40 wide, has its centre at 50 and counts as left.
    const int middle = face.width / 2;
    const auto leftOf = [middle](const cv::Rect &eye) { return eye.x + eye.width / 2 < middle; };
    const bool left = std::any_of(eyes.begin(), eyes.end(), leftOf);
    const bool right
        = std::any_of(eyes.begin(), eyes.end(), [&](const cv::Rect &eye) { return !leftOf(eye); });
    return left && right;
}
