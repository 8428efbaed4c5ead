#ifndef VESKAR_QRCODETHREAD_H
#define VESKAR_QRCODETHREAD_H

#include <QImage>
#include <QLabel>
#include <QString>
#include <QThread>

// Renders one text into a QR picture of a fixed pixel size on a worker thread and emits it once.
// Used as a local of the function that wants the picture: constructed, connected, started and
// left to the destructor, which waits for the worker, so the GUI thread blocks for one encode and
// paint. Each object renders once; a new code takes a new object.
class QRcodeThread : public QThread
{
    Q_OBJECT

public:
    QRcodeThread(QString text, int width, int height);
    ~QRcodeThread() override;

signals:
    void SetQrImage(QImage image);

protected:
    void run() override;

private:
    // Set before start() and only read afterwards, so the worker needs no lock.
    const QString text;
    const int width;
    const int height;
};

// The picture a QR label shows: the label's size less its 4-pixel border on each side.
inline QSize qrPictureSize(const QLabel &label)
{
    return label.size() - QSize(8, 8);
}

// The calling order every window uses: a picture of qrPictureSize(label), rendered by a local
// thread whose destructor waits for it, and delivered to the receiver's set_qr_image(QImage)
// through the event loop.
template <typename Receiver>
void renderQrCode(const QString &text, const QLabel &label, Receiver *receiver)
{
    const QSize size = qrPictureSize(label);
    QRcodeThread thread(text, size.width(), size.height());
    QObject::connect(&thread, &QRcodeThread::SetQrImage, receiver, &Receiver::set_qr_image);
    thread.start(QThread::InheritPriority);
}

#endif // VESKAR_QRCODETHREAD_H
