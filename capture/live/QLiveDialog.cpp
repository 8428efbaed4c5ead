/*
 * Runs one face capture in a frameless dialog. Starting it turns on the camera and then detection,
 * and status events from the widget then drive everything: a qualified image is stored and ends
 * the capture, a failed detection is started again. Each way out goes through stopping the camera
 * and hiding the dialog.
 */
#include "capture/live/QLiveDialog.h"

#include "ui_QLiveDialog.h"

#include "app/OperatorMessage.h"
#include "capture/PhotoSteps.h"
#include "capture/live/LiveStatus.h"
#include "core/ConsoleLine.h"

QLiveDialog::QLiveDialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::QLiveDialog>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(ui->axWidget, &LiveDetectWidget::LiveDetectStatusEvent, this, &QLiveDialog::LiveEvent);
    // Adds to the current flags, because setWindowFlags() replaces the whole set and would drop
    // the frameless hint.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    hide();
    connect(ui->pushButton_cancel, &QPushButton::clicked, this, &QLiveDialog::StopVideo);
}

QLiveDialog::~QLiveDialog()
{
    ui->axWidget->dynamicCall("StopVedio");
}

void QLiveDialog::setCustomerName(const QString &name)
{
    ui->axWidget->setCustomerName(name);
}

bool QLiveDialog::startLive()
{
    // The dialog is reused, so a success left from the previous capture must not pass for this
    // one's result.
    status = liveStatus::detectionFailed;
    ui->axWidget->setGuidance(QString());
    if (!ui->axWidget->dynamicCall("StartVedio").toBool()) {
        showOperatorMessage(LiveDetectWidget::cameraFailureText());
        return false;
    }
    if (ui->axWidget->dynamicCall("StartFaceDetection").toBool())
        return true;
    showOperatorMessage(QStringLiteral("开始活体检测失败！"));
    ui->axWidget->dynamicCall("StopVedio");
    return false;
}

void QLiveDialog::LiveEvent(int i)
{
    status = i;
    consoleLine("i=", qint64(i));
    // With events 1, 2, 3 the first two only update the status; 3 fetches image 0 and closes.
    if (i == liveStatus::qualifiedImage) {
        image = photoSteps::withoutLineBreaks(
            ui->axWidget->dynamicCall("GetQualifiedImageByIndex(int)", 0).toString());
        StopVideo();
    } else if (i == liveStatus::detectionFailed) {
        ui->axWidget->setGuidance(QStringLiteral("检测未通过，正在重试"));
        if (!ui->axWidget->dynamicCall("StartFaceDetection").toBool())
            showOperatorMessage(QStringLiteral("开始活体检测失败！"));
    }
}

void QLiveDialog::reject()
{
    StopVideo();
}

void QLiveDialog::StopVideo()
{
    ui->axWidget->dynamicCall("StopVedio");
    // Hiding ends a running exec() without setting a result code, so callers go by the status.
    hide();
}
