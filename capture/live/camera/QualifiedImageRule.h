#ifndef VESKAR_QUALIFIEDIMAGERULE_H
#define VESKAR_QUALIFIEDIMAGERULE_H

#include "capture/live/camera/FaceObservation.h"

// Decides when the camera holds a qualified, live face (README, "Camera backend"). A frame
// qualifies on its own (judge); an attempt passes once several consecutive frames qualify and
// the face moved or blinked between the first and the latest of them, so a still photograph
// held up to the camera does not pass.
class QualifiedImageRule
{
public:
    enum class Frame {
        Qualified,
        NoFace,
        SeveralFaces,
        TooSmall,
        OffCentre,
        EyesMissing,
        Blurred,
        Dark,
        Bright
    };

    static constexpr double minFaceWidth = 0.18; // of the frame's width
    static constexpr double maxCentreOffset = 0.25; // of the frame's width and height
    static constexpr double minSharpness = 20;
    static constexpr double minBrightness = 50;
    static constexpr double maxBrightness = 210;
    static constexpr int holdFrames = 5;
    static constexpr double minMotion = 0.04; // of the face's width
    static constexpr int maxBlinkFrames = 3;

    static Frame judge(const FaceObservation &seen);

    // Takes the next frame of an attempt; true when it completes a qualified, live image.
    bool feed(const FaceObservation &seen);
    void reset();

    Frame lastFrame() const { return m_last; }

private:
    Frame m_last = Frame::NoFace;
    QRect m_first; // the face in the first frame of the current run
    int m_held = 0; // qualified frames in the current run
    int m_eyesShut = 0; // frames of the current blink, eyes not found
    bool m_moved = false;
    bool m_blinked = false;
};

#endif // VESKAR_QUALIFIEDIMAGERULE_H
