/*
 * Connects the GUI thread to a camera worker on its own thread. Calls go to the worker as queued
 * lambdas, and only opening the device blocks for an answer. Frames come back through a shared
 * slot holding the newest one, results and judgements as signals. An attempt number ties each
 * result to the start call that asked for it, so late ones can be told apart.
 */
#include "capture/live/camera/CameraBackend.h"

#include "capture/live/LiveStatus.h"
#include "capture/live/camera/CameraWorker.h"

CameraBackend::CameraBackend(QObject *parent)
    : CameraBackend(CameraSettings::fromConfFile(), parent)
{
}

CameraBackend::CameraBackend(const CameraSettings &settings, QObject *parent)
    : LiveDetectBackend(parent)
    , m_settings(settings)
    , m_worker(new CameraWorker(&m_frames))
{
    m_thread.setObjectName(QStringLiteral("camera"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // The worker emits on the camera thread while this object lives on another, so these slots run
    // queued on this object's thread and the members they touch need no lock.
    connect(m_worker, &CameraWorker::frameAvailable, this, &CameraBackend::showNewestFrame);
    connect(m_worker, &CameraWorker::attemptEnded, this, &CameraBackend::finishAttempt);
    connect(m_worker, &CameraWorker::frameJudged, this, &CameraBackend::guide);
    m_thread.start();
    // Loaded ahead, so that starting the camera only waits for the device.
    CameraWorker *worker = m_worker;
    // Copied for the lambda, which runs later on the other thread, when the caller's settings may
    // be gone.
    const QString cascades = settings.cascades;
    QMetaObject::invokeMethod(worker, [worker, cascades] { worker->loadCascades(cascades); });
}

CameraBackend::~CameraBackend()
{
    // Waiting here keeps m_frames alive until the worker, which holds a pointer to it, has
    // finished; the worker is deleted as the thread ends.
    m_thread.quit();
    m_thread.wait();
}

bool CameraBackend::startVideo()
{
    if (m_running)
        return true;
    const CameraSettings settings = m_settings;
    CameraWorker *worker = m_worker;
    // Blocks until open() has returned, including the wait for calls queued earlier, such as
    // loading the cascades. Calling this on the camera thread itself would deadlock.
    QMetaObject::invokeMethod(
        worker, [worker, settings] { return worker->open(settings); }, Qt::BlockingQueuedConnection,
        &m_running);
    return m_running;
}

bool CameraBackend::startDetection()
{
    if (!m_running)
        return false;
    m_image.clear();
    // A second start makes this 2, so a result still queued from attempt 1 is dropped in
    // finishAttempt().
    const int attempt = ++m_attempt;
    CameraWorker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, attempt] { worker->startDetection(attempt); });
    return true;
}

bool CameraBackend::stopVideo()
{
    ++m_attempt;
    if (m_running) {
        m_running = false;
        CameraWorker *worker = m_worker;
        QMetaObject::invokeMethod(worker, [worker] { worker->close(); });
        // Discards a frame left waiting, so that the next start does not show an old picture.
        m_frames.take();
        emit frameReady(QImage());
    }
    return true;
}

QString CameraBackend::qualifiedImage(int index)
{
    // The image outlasts stopVideo() and is cleared only by the next successful startDetection().
    return index == 0 && !m_image.isEmpty() ? wrappedBase64(m_image) : QString();
}

void CameraBackend::showNewestFrame()
{
    const QImage frame = m_frames.take();
    if (m_running && !frame.isNull())
        emit frameReady(frame);
}

void CameraBackend::finishAttempt(int attempt, int status, const QByteArray &jpeg)
{
    if (attempt != m_attempt || !m_running)
        return;
    // Stored before the signal, because a receiver may fetch the image from inside its handler, as
    // the dialogs do.
    if (status == liveStatus::qualifiedImage)
        m_image = jpeg;
    emit statusEvent(status);
}

// The rule that the latest frame failed, in the customer's terms.
void CameraBackend::guide(int frame)
{
    using Frame = QualifiedImageRule::Frame;
    switch (Frame(frame)) {
    case Frame::TooSmall:
        return emit guidanceChanged(QStringLiteral("请靠近一些"));
    case Frame::Dark:
        return emit guidanceChanged(QStringLiteral("光线太暗"));
    case Frame::Bright:
        return emit guidanceChanged(QStringLiteral("光线太亮"));
    case Frame::Qualified:
        return emit guidanceChanged(QStringLiteral("请眨眼或轻微转头"));
    case Frame::NoFace:
    case Frame::SeveralFaces:
    case Frame::OffCentre:
    case Frame::EyesMissing:
    case Frame::Blurred:
        break;
    }
    emit guidanceChanged(QStringLiteral("请正对摄像头"));
}
