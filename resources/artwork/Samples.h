#ifndef VESKAR_SAMPLES_H
#define VESKAR_SAMPLES_H

#include <QImage>

// Sample pictures for the simulators: the live camera's face and the card reader's photo.
namespace Samples {

QImage face(); // 480 x 640, the live photo the camera simulator returns
QImage cardPhoto(); // 102 x 126, an identity card photo on its light background

} // namespace Samples

#endif // VESKAR_SAMPLES_H
