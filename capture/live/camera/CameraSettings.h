#ifndef VESKAR_CAMERASETTINGS_H
#define VESKAR_CAMERASETTINGS_H

#include <QString>

// conf.ini group [camera]: what the camera backend opens and how long it looks for a face.
struct CameraSettings
{
    // A camera device, a camera index ("0") or a video or picture file, which is replayed.
    QString device = QStringLiteral("/dev/video0");
    int width = 640;
    int height = 480;
    int fps = 30;
    // How long one detection attempt looks for a qualified image before it reports 0.
    int timeoutMs = 15000;
    // Without a frame for this long a running detection reports -1.
    int noFramesMs = 3000;
    // Folder of OpenCV's Haar cascades.
    QString cascades = installedCascades();

    // Reads conf.ini in the working directory; missing or unusable keys keep their default.
    static CameraSettings fromConfFile();
    // Where opencv-data put them.
    static QString installedCascades();
};

#endif // VESKAR_CAMERASETTINGS_H
