#include "mainwindow/Veskar.h"

#include "ui_Veskar.h"

#include "app/ConsoleLine.h"
#include "app/ProcessValues.h"
#include "dialogs/QRcodeThread.h"
#include "dialogs/QrPlaceholder.h"
#include "mainwindow/ProgramFingerprint.h"
#include "mainwindow/QrAccount.h"
#include "service/Endpoints.h"
#include "capture/QGaLiveDialog.h"
#include "capture/QLiveDialog.h"
#include "dialogs/QAboutDialog.h"
#include "dialogs/QRecordDialog.h"
#include "service/ReplyEnvelope.h"
#include "service/ServiceRequest.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimerEvent>

#include <cstring>

Veskar::Veskar(const char *machineCode, QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::VeskarClass>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->textEdit->setEnabled(false);
    std::strncpy(this->machineCode, machineCode, sizeof this->machineCode - 1);
    ui->label_client_title->setText(QString::fromUtf8(netbarTitle));

    networkManager = new QNetworkAccessManager(this);
    connect(networkManager, &QNetworkAccessManager::finished, this, &Veskar::oneProcessFinished);
    showQrCodeWaiting();
    requestQrCode(1);
    sendStartupRequest();

    liveDialog = std::make_unique<QLiveDialog>(nullptr);
    if (modelWzytj == 1)
        gaLiveDialog = std::make_unique<QGaLiveDialog>(nullptr);

    consoleLine("", serverBaseUrl);
    consoleLine("wzytj=", qint64(modelWzytj));
    dragging = false;
}

Veskar::~Veskar() = default;

void Veskar::change_qrcode()
{
    requestQrCode(2);
}

void Veskar::oneProcessFinished(QNetworkReply *reply)
{
    const ReplyEnvelope envelope
        = ReplyEnvelope::take(reply, "encodedString=", ReplyEnvelope::Flag::Required);
    if (!envelope.ok)
        return;
    if (envelope.path == QLatin1String(endpoint::checkClientQrCode))
        handleCheckReply(envelope);
    else if (envelope.path == QLatin1String(endpoint::getClientQrCode))
        handleQrCodeReply(envelope);
    else if (envelope.path == QLatin1String(endpoint::getClientInfo))
        handleClientInfoReply(envelope);
}

void Veskar::set_qr_image(QImage image)
{
    ui->label_qrcode->setPixmap(QPixmap::fromImage(image));
}

void Veskar::update_info(QString s1, QString s2, QString s3, QString s4, QString s5, QString s6,
    QString s7, QString s8, QString s9, QString s10)
{
    Q_UNUSED(s2)
    Q_UNUSED(s3)
    Q_UNUSED(s4)
    Q_UNUSED(s6)
    Q_UNUSED(s7)
    Q_UNUSED(s8)
    Q_UNUSED(s9)
    runVerification(1, [&] {
        consoleLine("update_info:", QStringLiteral(" name=%1 id=%2").arg(s1, s5));
        currentName = s1;
        currentIdNumber = s5;
        if (modelWzytj == 1)
            currentPhoto = s10;
        return true;
    });
}

void Veskar::check_client()
{
    serviceRequest::get(*networkManager, endpoint::checkClientQrCode, tokenAndMachineQuery());
}

void Veskar::handle_check() { }

void Veskar::record()
{
    QRecordDialog dialog(machineCode, nullptr);
    dialog.exec();
}

void Veskar::appDownload() { }

void Veskar::recharge() { }

void Veskar::about()
{
    QAboutDialog dialog(nullptr);
    dialog.exec();
}

// The program file's fingerprint lets the service tell which build is running; a file that
// cannot be read sends nothing.
void Veskar::sendStartupRequest()
{
    const QByteArray hash = programFingerprint(QCoreApplication::applicationFilePath());
    if (hash.isEmpty())
        return;
    consoleLine("hash=", hash);
    serviceRequest::get(
        *networkManager, endpoint::getClientInfo, tokenAndMachineQuery() + "&hash=" + hash);
}

// 1 asks for the current code (at start), 2 for a new one (the operator's button).
void Veskar::requestQrCode(int type)
{
    if (type != 1 && type != 2)
        return;
    serviceRequest::get(*networkManager, endpoint::getClientQrCode,
        "?token=" + netbarToken + "&typ=" + QByteArray::number(type)
            + "&machine=" + QByteArray(machineCode));
}

QByteArray Veskar::tokenAndMachineQuery() const
{
    return "?token=" + netbarToken + "&machine=" + QByteArray(machineCode);
}

// Points (flag 1) or a customer who opened an account by QR code (flag 2), unless refused.
void Veskar::handleCheckReply(const ReplyEnvelope &reply)
{
    if (reply.number("errCode") != endpoint::serviceSuccessCode) {
        ui->textEdit->append(reply.string("message"));
        return;
    }
    if (reply.flag == 1) {
        const int money = reply.number("money");
        consoleLine("money=", qint64(money));
        ui->label_money->setText(QString::number(money));
    } else if (reply.flag == 2) {
        runVerification(3, [&] {
            const QString idNumber = reply.string("idcard");
            const QString name = reply.string("name");
            consoleLine("idcard=", idNumber);
            consoleLine("name=", name);
            currentName = name;
            currentIdNumber = idNumber;
            currentPhoto = reply.string("photo");
            currentChecksum = reply.string("checksum");
            return true;
        });
    }
}

// A text of the wrong shape changes nothing: the previous code and account stay.
void Veskar::handleQrCodeReply(const ReplyEnvelope &reply)
{
    const QString text = reply.string("data");
    const std::optional<QString> account = accountOfQrText(text);
    if (!account)
        return;
    netbarAccount = account->toLocal8Bit();
    renderQrCode(text, *ui->label_qrcode, this);
}

// "data" is a JSON text of its own; its "accountinfo" feeds the about dialog.
void Veskar::handleClientInfoReply(const ReplyEnvelope &reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.string("data").toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        consoleLine("json parse error1");
        consoleLine("", error.errorString());
        return;
    }
    const QJsonObject info = document.object().value(QLatin1String("accountinfo")).toObject();
    const QString placeName = info.value(QLatin1String("placeName")).toString();
    consoleLine("placeName=", placeName);
    netbarCurVersion = info.value(QLatin1String("curVersion")).toInt();
    consoleLine("curVersion=", qint64(netbarCurVersion));
    netbarPlaceName = placeName.toUtf8();
}

// Until the first code is rendered the label must not look like a code to scan.
void Veskar::showQrCodeWaiting()
{
    const int border = 8;
    ui->label_qrcode->setPixmap(qrWaitingPicture(ui->label_qrcode->size() - QSize(border, border)));
}

void Veskar::clearIdentityPanel()
{
    ui->label_zjzp->clear();
    ui->label_xczp->clear();
    ui->label_name->clear();
    ui->label_id->clear();
    ui->label_result->clear();
}

void Veskar::runVerification(int type, const std::function<bool()> &fill)
{
    if (verificationBusy)
        return;
    verificationBusy = true;
    clearIdentityPanel();
    if (fill() && verifyIdentity(type, &currentName) == -1)
        clearIdentityPanel();
    verificationBusy = false;
}

int Veskar::verifyIdentity(int type, QString *fields)
{
    Q_UNUSED(type)
    Q_UNUSED(fields)
    return -1;
}

void Veskar::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != panelTimerId)
        return;
    killTimer(panelTimerId);
    clearIdentityPanel();
}

void Veskar::mousePressEvent(QMouseEvent *event)
{
    consoleLine("event->button()=", qint64(event->button()));
    const QPoint local = event->globalPos() - frameGeometry().topLeft();
    if (event->button() == Qt::LeftButton && ui->label_title->frameGeometry().contains(local)) {
        dragLast = event->globalPos();
        consoleLine("leftBtnClk");
        dragging = true;
    }
    event->ignore();
}

void Veskar::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging) {
        dragCurrent = event->globalPos();
        move(pos() + dragCurrent - dragLast);
        dragLast = dragCurrent;
    }
    event->ignore();
}

void Veskar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragging = false;
    event->ignore();
}
