#ifndef VESKAR_LIVEACTIVEXBACKEND_H
#define VESKAR_LIVEACTIVEXBACKEND_H

#include "capture/live/LiveDetectBackend.h"

#include <QVariantList>

#include <memory>

class ActiveXControl;

// The camera vendor's live detection control itself (class CommonLiveDetect), hosted in the
// widget's native window and called by the names of its type library. It is created at the
// first start of the camera after the widget placed it, and again at a later start when that
// failed. A call that cannot be made (no control, no such method, an error raised) fails as a
// camera that does not start, with one line on standard output.
class LiveActiveXBackend : public LiveDetectBackend
{
    Q_OBJECT

public:
    explicit LiveActiveXBackend(const QString &classId);
    ~LiveActiveXBackend() override;

    bool startVideo() override;
    bool startDetection() override;
    bool startLiveDetection() override;
    bool stopVideo() override;
    QString qualifiedImage(int index) override;

    bool showsOwnWindow() const override { return true; }
    // A new host window drops the control made in the old one.
    void placeWindow(WId host, const QSize &size) override;

private:
    bool createControl();
    bool callBool(const char *name);
    QVariant call(const char *name, const QVariantList &arguments = QVariantList());

    QString classId;
    WId host = 0;
    QSize size;
    std::unique_ptr<ActiveXControl> control;
};

#endif // VESKAR_LIVEACTIVEXBACKEND_H
