#ifndef VESKAR_LIVEDETECTWIDGET_H
#define VESKAR_LIVEDETECTWIDGET_H

#include <QImage>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>

class LiveDetectBackend;

// Stands where the vendor's live detection control sits in the dialogs: it takes the control's
// call texts, passes them to the backend named by conf.ini device/livecontrol and paints the
// newest camera frame, or lends its native window to a backend that shows its own.
class LiveDetectWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString control READ control WRITE setControl)

public:
    explicit LiveDetectWidget(QWidget *parent = nullptr);
    ~LiveDetectWidget() override;

    // Creates the configured backend for the live detection control `control` names; false when
    // `control` is another control or no backend could be made.
    bool setControl(const QString &control);
    QString control() const { return controlId; }
    // One call of the control by its call text; an invalid QVariant for a text it does not know.
    QVariant dynamicCall(const char *name, const QVariant &arg = QVariant());

    // The box when the camera does not open: the control's text and how to go on.
    static QString cameraFailureText();

    // One line of guidance over the top of the preview; empty shows none.
    void setGuidance(const QString &text);
    QString guidance() const { return guidanceText; }
    // The customer's name over the bottom of the preview; empty shows none.
    void setCustomerName(const QString &name);
    QString customerName() const { return nameText; }

signals:
    void LiveDetectStatusEvent(int nGatherImgs);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeOwnWindow();
    QSize nativeSize() const;
    void showFrame(const QImage &image);
    void paintBand(QPainter &painter, const QRect &band, const QString &text);
    QVariant callBool(bool (LiveDetectBackend::*call)());
    QVariant qualifiedImage(int index);

    QString controlId;
    std::unique_ptr<LiveDetectBackend> backend;
    bool windowPlaced = false;
    QImage frame;
    QString guidanceText;
    QString nameText;
};

#endif // VESKAR_LIVEDETECTWIDGET_H
