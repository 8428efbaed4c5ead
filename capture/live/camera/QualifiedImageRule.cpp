/*
 * Judges each frame alone, then counts a run of qualified frames in feed() and remembers whether
 * the face moved or blinked during it. Any other verdict ends the run, except a short loss of the
 * eyes. A pass does not clear the run, so the caller calls reset() before the next attempt.
 */
#include "capture/live/camera/QualifiedImageRule.h"

#include <QLineF>

namespace {

bool offCentre(const FaceObservation &seen)
{
    const QPointF offset = QRectF(seen.face).center() - QRectF(QPointF(), seen.frame).center();
    const double maxX = QualifiedImageRule::maxCentreOffset * seen.frame.width();
    const double maxY = QualifiedImageRule::maxCentreOffset * seen.frame.height();
    return qAbs(offset.x()) > maxX || qAbs(offset.y()) > maxY;
}

} // namespace

QualifiedImageRule::Frame QualifiedImageRule::judge(const FaceObservation &seen)
{
    if (seen.faces == 0)
        return Frame::NoFace;
    if (seen.faces > 1)
        return Frame::SeveralFaces;
    if (seen.face.width() < minFaceWidth * seen.frame.width())
        return Frame::TooSmall;
    if (offCentre(seen))
        return Frame::OffCentre;
    if (!seen.bothEyes)
        return Frame::EyesMissing;
    if (seen.brightness < minBrightness)
        return Frame::Dark;
    if (seen.brightness > maxBrightness)
        return Frame::Bright;
    if (seen.sharpness < minSharpness)
        return Frame::Blurred;
    return Frame::Qualified;
}

bool QualifiedImageRule::feed(const FaceObservation &seen)
{
    m_last = judge(seen);
    // Up to 3 such frames are bridged without counting towards m_held; a fourth resets the run.
    if (m_last == Frame::EyesMissing && m_held > 0 && m_eyesShut < maxBlinkFrames) {
        ++m_eyesShut; // the same face with its eyes shut: a blink, if they open again
        return false;
    }
    if (m_last != Frame::Qualified) {
        reset();
        return false;
    }
    if (m_held == 0)
        m_first = seen.face;
    m_blinked = m_blinked || m_eyesShut > 0;
    m_eyesShut = 0;
    // Measured from the run's first face, so slow drift adds up; a face 200 wide must move 8
    // pixels.
    const double moved = QLineF(QRectF(m_first).center(), QRectF(seen.face).center()).length();
    m_moved = m_moved || moved >= minMotion * m_first.width();
    ++m_held;
    return m_held >= holdFrames && (m_moved || m_blinked);
}

// m_last stays, since CameraWorker reads lastFrame() after a reset to colour the box.
void QualifiedImageRule::reset()
{
    m_first = QRect();
    m_held = 0;
    m_eyesShut = 0;
    m_moved = false;
    m_blinked = false;
}
