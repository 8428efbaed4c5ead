#ifndef VESKAR_FACEOBSERVATION_H
#define VESKAR_FACEOBSERVATION_H

#include <QRect>
#include <QSize>

// What the detector saw in one frame, the input of the qualified-image rule.
struct FaceObservation
{
    QSize frame;
    int faces = 0; // frontal faces found
    QRect face; // the largest of them
    bool bothEyes = false; // an eye found in each upper half of that face
    double sharpness = 0; // variance of the Laplacian over the face
    double brightness = 0; // mean grey level of the face, 0 to 255
};

#endif // VESKAR_FACEOBSERVATION_H
