#ifndef VESKAR_QGALIVEDIALOG_H
#define VESKAR_QGALIVEDIALOG_H

#include "capture/live/LiveStatus.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class QGaLiveDialog;
}

// Captures one live face with the control's live detection, starting over by itself after a
// failed attempt. Used as QLiveDialog is: startLive(), exec() when it returned true, then
// success exactly when `status` is above 0, with `image` holding the face as the control gave it
// (line breaks kept).
class QGaLiveDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QGaLiveDialog(QWidget *parent);
    ~QGaLiveDialog() override;

    // Starts the camera and live detection; false, after telling the operator, when either fails.
    bool startLive();
    // Escape and a close request end a capture as the cancel button does, camera included.
    void reject() override;

    int status = liveStatus::detectionFailed;
    QString image;

public slots:
    void GaLiveEvent(int a);
    void StopVideo();

private:
    void restart(const QString &guidance);

    std::unique_ptr<Ui::QGaLiveDialog> ui;
};

#endif // VESKAR_QGALIVEDIALOG_H
