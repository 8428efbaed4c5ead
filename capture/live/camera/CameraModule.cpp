// The camera backend as a module of its own, loaded by the client only when conf.ini chooses
// the camera: the OpenCV libraries it needs cost every start of a program that links them.
#include "capture/live/camera/CameraBackend.h"

extern "C" Q_DECL_EXPORT LiveDetectBackend *veskarCreateCameraBackend()
{
    return new CameraBackend;
}
