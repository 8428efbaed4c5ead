/*
 * Runs live detection in a frameless dialog: startLive starts the camera and then the detection,
 * and GaLiveEvent receives the result. A status of zero or below starts over; one above zero
 * stores the image text and closes the dialog. Cancelling and passing both end in StopVideo.
 */
#include "capture/QGaLiveDialog.h"

#include "ui_QGaLiveDialog.h"

#include "app/ConsoleLine.h"
#include "app/OperatorMessage.h"

QGaLiveDialog::QGaLiveDialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::QGaLiveDialog>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(
        ui->axWidget, &LiveDetectWidget::LiveDetectStatusEvent, this, &QGaLiveDialog::GaLiveEvent);
    hide();
    connect(ui->pushButton_cancel, &QPushButton::clicked, this, &QGaLiveDialog::StopVideo);
}

QGaLiveDialog::~QGaLiveDialog() = default;

bool QGaLiveDialog::startLive()
{
    // Clears the last attempt's value, so an earlier pass cannot be taken for this attempt's.
    status = -1;
    if (!ui->axWidget->dynamicCall("StartVedio").toBool()) {
        showOperatorMessage(QStringLiteral("摄像头打开失败！"));
        return false;
    }
    // The camera is left running: the next attempt or the cancel button stops it.
    if (!ui->axWidget->dynamicCall("StartLiveDetection").toBool()) {
        showOperatorMessage(QStringLiteral("开始活体检测失败！"));
        return false;
    }
    return true;
}

void QGaLiveDialog::GaLiveEvent(int a)
{
    consoleLine("GaLiveEvent=", qint64(a));
    status = a;
    if (a < 0) {
        consoleLine("检测未通过,请重试");
        restart();
    } else if (a == 0) {
        consoleLine("未获得质量合格的图片");
        restart();
    } else {
        consoleLine("检测通过");
        image = QString::fromUtf8(
            ui->axWidget->dynamicCall("GetQualifiedImageByIndex(0)").toByteArray());
        consoleLine("img=", image);
        StopVideo();
    }
}

// A failed attempt starts over without leaving the dialog.
void QGaLiveDialog::restart()
{
    // If the new start fails, startLive shows its message and the dialog stays open.
    ui->axWidget->dynamicCall("StopVedio()");
    startLive();
}

// Escape and closing the window come here; the base class is not called, so the dialog stays open
// when the camera does not stop.
void QGaLiveDialog::reject()
{
    StopVideo();
}

void QGaLiveDialog::StopVideo()
{
    // Hiding ends an exec() without an accepted result, so a pass is told by status.
    if (ui->axWidget->dynamicCall("StopVedio()").toBool())
        hide();
}
