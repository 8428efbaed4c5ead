#ifndef VESKAR_QLIVEDIALOG_H
#define VESKAR_QLIVEDIALOG_H

#include "capture/live/LiveStatus.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class QLiveDialog;
}

// Captures one live face with the control's face detection. The caller runs startLive(), then
// exec() when it returned true; the capture succeeded exactly when `status` is
// liveStatus::qualifiedImage afterwards, and `image` then holds the face as base64 text without
// line breaks. Stays on top of the desk's other windows; created once and reused for every
// capture.
class QLiveDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QLiveDialog(QWidget *parent);
    ~QLiveDialog() override;

    // Starts the camera and face detection; false, after telling the operator, when either fails.
    bool startLive();
    // Shown over the preview of the next captures; empty for a customer the card names.
    void setCustomerName(const QString &name);
    // Escape and a close request end a capture as the cancel button does, camera included.
    void reject() override;

    int status = liveStatus::detectionFailed;
    QString image;

public slots:
    void LiveEvent(int i);
    void StopVideo();

private:
    std::unique_ptr<Ui::QLiveDialog> ui;
};

#endif // VESKAR_QLIVEDIALOG_H
