#ifndef VESKAR_CAMERAWORKER_H
#define VESKAR_CAMERAWORKER_H

#include "capture/live/camera/CameraSettings.h"
#include "capture/live/camera/FaceDetector.h"
#include "capture/live/camera/FrameSource.h"
#include "capture/live/camera/QualifiedImageRule.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class LatestFrame;

// Reads frames and runs the face detection on the capture thread. It never touches widgets:
// previews go into a LatestFrame, results out through queued signals. Every call comes from
// that thread (queued or blocking invocations by CameraBackend).
class CameraWorker : public QObject
{
    Q_OBJECT

public:
    explicit CameraWorker(LatestFrame *frames);

    // Loads the cascades from the folder unless they are loaded already; false, with a line
    // on standard output, when they are missing.
    bool loadCascades(const QString &folder);
    // Loads the cascades and opens the device; false, with a line on standard output, when
    // either fails.
    bool open(const CameraSettings &settings);
    void close();
    // Detection runs until a qualified image is taken or no frame comes (detectionFailed); each
    // time limit that passes without a qualified image reports noQualifiedImage and starts the
    // search again (liveStatus values).
    void startDetection(int attempt);

signals:
    void frameAvailable();
    void attemptEnded(int attempt, int status, const QByteArray &jpeg);
    // What the latest frame lacks (a QualifiedImageRule::Frame), when it differs from before;
    // Qualified while a qualified face waits for a movement or a blink.
    void frameJudged(int frame);

private:
    void grab();
    bool processNextFrame();
    void detect(cv::Mat &frame);
    void report(int status, const QByteArray &jpeg = {});
    void publish(cv::Mat &frame);

    LatestFrame *m_frames;
    QTimer m_timer;
    FrameSource m_source;
    FaceDetector m_detector;
    QString m_cascadesLoaded;
    QualifiedImageRule m_rule;
    CameraSettings m_settings;
    int m_attempt = 0;
    int m_lastJudged = -1;
    bool m_detecting = false;
    QElapsedTimer m_attemptClock;
    QElapsedTimer m_sinceFrame;
};

#endif // VESKAR_CAMERAWORKER_H
