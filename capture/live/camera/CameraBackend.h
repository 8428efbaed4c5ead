#ifndef VESKAR_CAMERABACKEND_H
#define VESKAR_CAMERABACKEND_H

#include "capture/live/LiveDetectBackend.h"
#include "capture/live/camera/CameraSettings.h"
#include "capture/live/camera/LatestFrame.h"

#include <QByteArray>
#include <QThread>

class CameraWorker;

// The live detection control on a real camera: capture and detection run on a thread of their
// own, the GUI thread only takes the newest frame and the results. Status values (liveStatus):
// qualifiedImage when a qualified, live face image was taken, noQualifiedImage for each time
// limit without one, detectionFailed when no frames come. Face and live detection are the same
// search, liveness included.
class CameraBackend : public LiveDetectBackend
{
    Q_OBJECT

public:
    explicit CameraBackend(QObject *parent = nullptr); // settings from conf.ini
    explicit CameraBackend(const CameraSettings &settings, QObject *parent = nullptr);
    ~CameraBackend() override;

    // Waits for the device to open, which is what the caller needs to know.
    bool startVideo() override;
    bool startDetection() override;
    // Always true; the device is released on the capture thread right after.
    bool stopVideo() override;
    QString qualifiedImage(int index) override;

private:
    void showNewestFrame();
    void finishAttempt(int attempt, int status, const QByteArray &jpeg);
    void guide(int frame);

    CameraSettings m_settings;
    LatestFrame m_frames;
    QThread m_thread;
    CameraWorker *m_worker; // lives on m_thread, deleted when the thread finishes
    bool m_running = false;
    int m_attempt = 0; // results of earlier attempts are dropped
    QByteArray m_image; // JPEG of the last qualified face
};

#endif // VESKAR_CAMERABACKEND_H
