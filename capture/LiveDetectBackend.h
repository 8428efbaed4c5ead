#ifndef VESKAR_LIVEDETECTBACKEND_H
#define VESKAR_LIVEDETECTBACKEND_H

#include <QImage>
#include <QObject>
#include <QString>

// What stands behind a LiveDetectWidget: a camera with face and live detection. The widget maps
// the control's call texts onto these calls and paints the frames; a backend never touches
// widgets. Everything is called and emitted on the GUI thread.
class LiveDetectBackend : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool startVideo() = 0;
    // The control's face detection and live detection start the same detection here.
    virtual bool startDetection() = 0;
    virtual bool stopVideo() = 0;
    // Base64 text of the image file of qualified image `index`, wrapped every 76 characters
    // with CR LF as the vendor control delivers it; empty when there is none.
    virtual QString qualifiedImage(int index) = 0;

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
