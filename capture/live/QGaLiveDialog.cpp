#include "capture/live/QGaLiveDialog.h"

#include "ui_QGaLiveDialog.h"

#include "app/OperatorMessage.h"
#include "capture/live/LiveStatus.h"
#include "core/ConsoleLine.h"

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
    status = liveStatus::detectionFailed;
    ui->axWidget->setGuidance(QString());
    if (!ui->axWidget->dynamicCall("StartVedio").toBool()) {
        showOperatorMessage(LiveDetectWidget::cameraFailureText());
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
    // The operator and the customer see why it starts over, not only standard output.
    if (a < liveStatus::noQualifiedImage) {
        consoleLine("检测未通过,请重试");
        restart(QStringLiteral("检测未通过，正在重试"));
    } else if (a == liveStatus::noQualifiedImage) {
        consoleLine("未获得质量合格的图片");
        // The backend's own reason, when it gave one, says more.
        const QString said = ui->axWidget->guidance();
        restart(said.isEmpty() ? QStringLiteral("请正对摄像头") : said);
    } else {
        consoleLine("检测通过");
        image = QString::fromUtf8(
            ui->axWidget->dynamicCall("GetQualifiedImageByIndex(0)").toByteArray());
        consoleLine("img=", image);
        StopVideo();
    }
}

// A failed attempt starts over without leaving the dialog, `guidance` over the preview.
void QGaLiveDialog::restart(const QString &guidance)
{
    ui->axWidget->dynamicCall("StopVedio()");
    startLive();
    ui->axWidget->setGuidance(guidance);
}

void QGaLiveDialog::reject()
{
    StopVideo();
}

void QGaLiveDialog::StopVideo()
{
    if (ui->axWidget->dynamicCall("StopVedio()").toBool())
        hide();
}
