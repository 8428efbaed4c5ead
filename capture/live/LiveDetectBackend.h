#ifndef VESKAR_LIVEDETECTBACKEND_H
#define VESKAR_LIVEDETECTBACKEND_H

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <qwindowdefs.h>

// What stands behind a LiveDetectWidget: a camera with face and live detection. The widget maps
// the control's call texts onto these calls and paints the frames; a backend never touches
// widgets. Everything is called and emitted on the GUI thread.
class LiveDetectBackend : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool startVideo() = 0;
    // The control's face detection; its live detection is the same search unless a backend
    // tells them apart.
    virtual bool startDetection() = 0;
    virtual bool startLiveDetection() { return startDetection(); }
    virtual bool stopVideo() = 0;
    // Base64 text of the image file of qualified image `index`, wrapped every 76 characters
    // with CR LF as the vendor control delivers it; empty when there is none.
    virtual QString qualifiedImage(int index) = 0;

    // A backend that shows its picture in a native window of its own (a hosted control) is
    // given the widget's native window, of `size` in device pixels, again whenever it changes;
    // the others send frames.
    virtual bool showsOwnWindow() const { return false; }
    virtual void placeWindow(WId /*host*/, const QSize & /*size*/) { }

protected:
    // An image file's bytes as qualifiedImage delivers them.
    static QString wrappedBase64(const QByteArray &bytes);

signals:
    // A status value of the control's LiveDetectStatusEvent.
    void statusEvent(int value);
    // The newest preview picture while the camera runs; a null image clears the preview.
    void frameReady(const QImage &frame);
    // One line for the customer in front of the camera, when it changes; empty for none. A
    // backend that knows nothing of the kind never emits it.
    void guidanceChanged(const QString &text);
};

#endif // VESKAR_LIVEDETECTBACKEND_H
