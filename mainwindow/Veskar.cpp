#include "mainwindow/Veskar.h"

#include "ui_Veskar.h"

#include "capture/card/CardReaderLibrary.h"
#include "capture/card/OnDemandReader.h"
#include "capture/live/LiveStatus.h"
#include "capture/live/QGaLiveDialog.h"
#include "capture/live/QLiveDialog.h"
#include "core/ConsoleLine.h"
#include "core/ProcessValues.h"
#include "core/Settings.h"
#include "core/ShownText.h"
#include "dialogs/AppDownloadDlg.h"
#include "dialogs/QAboutDialog.h"
#include "dialogs/QRcodeThread.h"
#include "dialogs/QRechargeDialog.h"
#include "dialogs/QRecordDialog.h"
#include "mainwindow/AfterFirstPaint.h"
#include "mainwindow/MessageArea.h"
#include "mainwindow/ProgramFingerprint.h"
#include "mainwindow/QrAccount.h"
#include "platform/AgentChannel.h"
#include "service/Endpoints.h"
#include "service/HttpAccessManager.h"
#include "service/PictureLoader.h"
#include "service/ReplyEnvelope.h"
#include "service/ServiceRequest.h"

#include "app/OperatorMessage.h"
#include "app/PicturePreload.h"
#include "capture/PhotoSteps.h"
#include "capture/VerificationVerdict.h"
#include "capture/handoff/AgentRecord.h"
#include "verify/QHandleDialog.h"
#include "verify/QUploadDialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimerEvent>

#include <cstring>

namespace {

const int panelClearMs = 30000;
const char agentWindowTitle[] = "QCODE_DIALOG_AGENT";

// Live capture with `dialog`: false when it did not start (with `startFailure` on stdout) or
// when `succeeded` does not accept its status after exec(); else the face goes to `livePhoto`.
template <typename Dialog>
bool captureLive(
    Dialog &dialog, const char *startFailure, bool (*succeeded)(int), QString &livePhoto)
{
    if (!dialog.startLive()) {
        consoleLine(startFailure);
        return false;
    }
    dialog.exec();
    if (!succeeded(dialog.status))
        return false;
    livePhoto = dialog.image;
    return true;
}

bool liveDialogSucceeded(int status)
{
    return status == liveStatus::qualifiedImage;
}

bool gaLiveDialogSucceeded(int status)
{
    return status > liveStatus::noQualifiedImage;
}

} // namespace

Veskar::Veskar(const char *machineCode, QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::VeskarClass>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    messages = std::make_unique<MessageArea>(*ui->textEdit);
    addLoginAgainEntry();
    std::strncpy(this->machineCode, machineCode, sizeof this->machineCode - 1);
    ui->label_client_title->setText(shownText::forDisplay(QString::fromUtf8(netbarTitle)));

    // The program file is hashed while the window is built and shown; the service is first
    // asked once the window has been painted, since the network manager loads its plugins.
    programHash = std::async(
        std::launch::async, programFingerprint, QCoreApplication::applicationFilePath());
    showQrCodeWaiting();
    // The header's text browser shows nothing (a transparent, empty document), yet laying its
    // document out loads a font of its own: it joins the window once the window is painted.
    ui->textBrowser->hide();
    AfterFirstPaint::run(*this, [this] {
        connectToService();
        ui->textBrowser->show();
    });

    liveDialog = std::make_unique<QLiveDialog>(nullptr);
    if (modelWzytj == 1)
        gaLiveDialog = std::make_unique<QGaLiveDialog>(nullptr);
    lastF5Stamp = 0;

    consoleLine("", serverBaseUrl);
    consoleLine("wzytj=", qint64(modelWzytj));
    dragging = false;
}

Veskar::~Veskar() = default;

QStringList Veskar::pictures()
{
    QStringList paths;
    for (const char *name :
        { "back", "top", "logo", "left", "saomakaihu", "appxiazai", "guanyukehuduan", "minimize",
            "close_wnd", "erweimakuang", "renzhengkuang2", "shujukuang" })
        paths << QStringLiteral(":/client_images/images/%1.png").arg(QLatin1String(name));
    return paths;
}

void Veskar::change_qrcode()
{
    connectToService();
    requestQrCode(2);
}

void Veskar::oneProcessFinished(QNetworkReply *reply)
{
    noteServiceReach(!serviceRequest::unanswered(*reply));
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
    runVerification(CardVerification, [&] {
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
    connectToService(); // a check before the first paint still comes after the first requests
    serviceRequest::get(*networkManager, endpoint::checkClientQrCode, tokenAndMachineQuery());
}

void Veskar::handle_check()
{
    runVerification(ManualEntryVerification, [this] {
        QHandleDialog dialog(nullptr);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        currentName = dialog.customerName;
        currentIdNumber = dialog.customerId;
        return true;
    });
}

void Veskar::record()
{
    QRecordDialog dialog(machineCode, nullptr);
    dialog.exec();
}

void Veskar::appDownload()
{
    AppDownloadDlg dialog(nullptr);
    dialog.exec();
}

void Veskar::recharge()
{
    // The account arrives with the account-opening QR code; until then there is nothing to pay.
    if (netbarAccount.isEmpty())
        return;
    QRechargeDialog dialog(nullptr);
    dialog.exec();
}

void Veskar::about()
{
    QAboutDialog dialog(nullptr);
    dialog.exec();
}

void Veskar::connectToService()
{
    if (networkManager)
        return;
    networkManager = new HttpAccessManager(this);
    connect(networkManager, &QNetworkAccessManager::finished, this, &Veskar::oneProcessFinished);
    requestQrCode(1);
    sendStartupRequest();
}

// The program file's fingerprint lets the service tell which build is running; a file that
// cannot be read sends nothing.
void Veskar::sendStartupRequest()
{
    const QByteArray hash = programHash.get();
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
        messages->append(shownText::forDisplay(reply.string("message")));
        return;
    }
    messages->breakRepetition();
    if (reply.flag == 1) {
        const int money = reply.number("money");
        consoleLine("money=", qint64(money));
        ui->label_money->setText(QString::number(money));
    } else if (reply.flag == 2) {
        runVerification(QrCodeVerification, [&] {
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
    const std::optional<QJsonDocument> document
        = ReplyEnvelope::parseDocument(reply.string("data"), "json parse error1");
    if (!document)
        return;
    const QJsonObject info = document->object().value(QLatin1String("accountinfo")).toObject();
    const QString placeName = info.value(QLatin1String("placeName")).toString();
    consoleLine("placeName=", placeName);
    netbarCurVersion = info.value(QLatin1String("curVersion")).toInt();
    consoleLine("curVersion=", qint64(netbarCurVersion));
    netbarPlaceName = placeName.toUtf8();
}

// One line when the exchange starts failing and one when it works again, not one per check.
void Veskar::noteServiceReach(bool reached)
{
    if (reached == !serviceUnreachable)
        return;
    serviceUnreachable = !reached;
    consoleLine(reached ? "service reachable again" : "service unreachable");
    // A code asked for while the service was away never came: ask again, or the card would
    // wait for it until the operator thought of "更换二维码".
    if (reached && netbarAccount.isEmpty())
        requestQrCode(1);
    messages->breakRepetition();
    messages->append(reached ? QStringLiteral("与认证服务的连接已恢复")
                             : QStringLiteral("无法连接认证服务，正在自动重试…"));
}

// The window's context menu holds "重新登录", so no widget of the form moves for it.
void Veskar::addLoginAgainEntry()
{
    auto *action = new QAction(QStringLiteral("重新登录"), this);
    action->setObjectName(QStringLiteral("action_login_again"));
    connect(action, &QAction::triggered, this, &Veskar::logInAgain);
    addAction(action);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Forgets the stored token and closes the window; start-up then opens the login dialog.
void Veskar::logInAgain()
{
    if (verificationBusy)
        return;
    if (!forgetToken()) {
        showOperatorMessage(QStringLiteral("登录信息无法清除，请检查工作目录的权限和磁盘空间"));
        return;
    }
    consoleLine("login again");
    loginAgainRequested = true;
    close();
}

// Until the first code is rendered the label must not look like a code to scan.
void Veskar::showQrCodeWaiting()
{
    // A picture rather than drawn text: drawing it loaded two sizes of the CJK font on the way
    // to the first paint.
    ui->label_qrcode->setPixmap(QPixmap::fromImage(
        PicturePreload::read(QStringLiteral(":/client_images/images/erweimadengdai.png"))));
}

void Veskar::clearIdentityPanel()
{
    ui->label_zjzp->clear();
    ui->label_xczp->clear();
    ui->label_name->clear();
    ui->label_id->clear();
    ui->label_result->clear();
}

void Veskar::runVerification(VerificationType type, const std::function<bool()> &fill)
{
    if (verificationBusy)
        return;
    verificationBusy = true;
    // A new customer ends the previous one's clearing timer: left running, it would clear this
    // customer's panel, a red verdict included, while it is still meant to show.
    stopPanelTimer();
    clearIdentityPanel();
    if (fill() && verifyIdentity(type, &currentName) == -1)
        clearIdentityPanel();
    verificationBusy = false;
}

int Veskar::verifyIdentity(int type, QString *fields)
{
    consoleLine("Identity=", qint64(type));
    writtenPhotos = {};
    if (!obtainPhotos(type, fields))
        return -1;
    // A type of none of the three sends nothing; its empty reply is a parse error.
    if (type < CardVerification || type > QrCodeVerification)
        return conclude(fields, VerificationVerdict::read(QString()));
    const std::optional<QString> reply = upload(type, fields);
    if (!reply)
        return -1;
    return conclude(fields, VerificationVerdict::read(*reply));
}

bool Veskar::obtainPhotos(int type, QString *fields)
{
    QString &photo = fields[uploadField::Photo];
    QString &livePhoto = fields[uploadField::LivePhoto];
    // A QR-code customer has no card at the desk: the capture shows whose face it wants.
    liveDialog->setCustomerName(type == QrCodeVerification ? fields[uploadField::Name] : QString());
    const auto captureWithLiveDialog = [&] {
        return captureLive(*liveDialog, "StartLive Fail", liveDialogSucceeded, livePhoto);
    };
    if (type == CardVerification && modelWzytj == 1) {
        showNames(fields);
        // The card record's photo, which no reader fills (see CardRecord::photo): nothing shows.
        showCardPhoto(photoSteps::fromBase64(photo));
        if (!captureLive(*gaLiveDialog, "StartLive fail", gaLiveDialogSucceeded, livePhoto))
            return false;
        showLivePhoto(livePhoto);
    } else if (type == CardVerification) {
        showNames(fields);
        // Left by the reader library: a file from outside like the service's pictures.
        const QImage cardPhoto = PictureLoader::loadFile(QStringLiteral("photo.bmp"));
        showCardPhoto(cardPhoto);
        photo = photoSteps::jpegBase64(cardPhoto);
        if (!captureWithLiveDialog())
            return false;
        showLivePhoto(livePhoto);
    } else if (type == ManualEntryVerification) {
        if (!captureWithLiveDialog())
            return false;
        showNames(fields);
        showLivePhoto(livePhoto);
    } else if (type == QrCodeVerification) {
        if (!captureWithLiveDialog())
            return false;
        photo = photoSteps::withoutLineBreaks(photo);
        showCardPhoto(photoSteps::fromBase64(photo));
        showLivePhoto(livePhoto);
        showNames(fields);
    }
    return true;
}

std::optional<QString> Veskar::upload(int type, QString *fields)
{
    QUploadDialog dialog(machineCode, nullptr);
    dialog.upload(type, fields);
    dialog.exec();
    switch (dialog.ending) {
    case QUploadDialog::Ending::Replied:
        return dialog.replyText;
    case QUploadDialog::Ending::Cancelled:
        return QString(); // the operator stopped it: nothing to tell
    case QUploadDialog::Ending::NotSent:
        showOperatorMessage(QStringLiteral("无法连接认证服务，本次认证没有送出，未扣点。\n"
                                           "请检查网络后重新认证。"));
        break;
    case QUploadDialog::Ending::Unknown:
        showOperatorMessage(
            dialog.lookup.operatorText(fields[uploadField::Name], fields[uploadField::IdNumber]));
        break;
    }
    return std::nullopt;
}

int Veskar::conclude(QString *fields, const VerificationVerdict &verdict)
{
    using Outcome = VerificationVerdict::Outcome;
    switch (verdict.outcome) {
    case Outcome::Unusable:
        return -1;
    case Outcome::Refused:
        showOperatorMessage(verdict.message);
        return -1;
    case Outcome::NotPassed:
        showVerdict(
            QStringLiteral("认证未通过"), QStringLiteral("color:red;font:26pt;font-weight:bold;"));
        return 0;
    case Outcome::Passed:
        showVerdict(
            QStringLiteral("认证通过"), QStringLiteral("color:green;font:26pt;font-weight:bold;"));
        break;
    case Outcome::OtherPath:
        break;
    }
    afterPass(fields);
    return 1;
}

void Veskar::showNames(const QString *fields)
{
    // From the card, the operator or the service: plain text (the form says so) without controls.
    ui->label_name->setText(shownText::forDisplay(fields[uploadField::Name]));
    ui->label_id->setText(shownText::forDisplay(fields[uploadField::IdNumber]));
}

// A picture that did not load leaves the label empty and the older zp1.jpg in place.
void Veskar::showCardPhoto(const QImage &picture)
{
    writtenPhotos.card = showPhoto(*ui->label_zjzp, picture, photoSteps::cardPhotoFile);
}

void Veskar::showLivePhoto(const QString &livePhoto)
{
    writtenPhotos.live
        = showPhoto(*ui->label_xczp, photoSteps::fromBase64(livePhoto), photoSteps::livePhotoFile);
}

// True when the picture is shown in `label` and saved, as fitted there, to `file`.
bool Veskar::showPhoto(QLabel &label, const QImage &picture, const char *file)
{
    const QImage shown = photoSteps::fitted(picture, label.size());
    if (shown.isNull())
        return false;
    label.setPixmap(QPixmap::fromImage(shown));
    return photoSteps::save(shown, file);
}

void Veskar::showVerdict(const QString &text, const QString &styleSheet)
{
    ui->label_result->setText(text);
    ui->label_result->setStyleSheet(styleSheet);
}

void Veskar::afterPass(QString *fields)
{
    if (modelPubwinConsole == 1)
        handOff(fields);
    else
        panelTimerId = startTimer(panelClearMs, Qt::CoarseTimer);
}

void Veskar::handOff(QString *fields)
{
    // The files this verification wrote decide the paths, so the billing system never gets an
    // older customer's photo; a manual entry (type 2) writes no card photo.
    const std::unique_ptr<AgentChannel> agent = createAgentChannel();
    if (!agent->open(QLatin1String(agentWindowTitle))) {
        reportNoAgent();
        return;
    }
    showMinimized();
    AgentRecord record;
    record.name = fields[uploadField::Name];
    record.idNumber = fields[uploadField::IdNumber];
    if (writtenPhotos.card)
        record.cardPhotoPath = photoSteps::absolutePath(photoSteps::cardPhotoFile);
    if (writtenPhotos.live)
        record.livePhotoPath = photoSteps::absolutePath(photoSteps::livePhotoFile);
    record.time = QDateTime::currentSecsSinceEpoch();
    // Only a record the agent answered was taken (the answer's value means nothing to us): an
    // agent that hung, or closed the connection at once, had the customer lost.
    if (!agent->send(AgentRecord::messageTag, record.bytes())) {
        showNormal();
        reportNoAgent();
        return;
    }
    clearIdentityPanel();
}

// The verdict stays on the panel, for the operator to hand the customer over by hand.
void Veskar::reportNoAgent()
{
    consoleLine("QCODE_DIALOG_AGENT is null");
    showOperatorMessage(QStringLiteral("请检查计费系统是否正常运行"));
}

void Veskar::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != panelTimerId)
        return;
    stopPanelTimer();
    clearIdentityPanel();
}

void Veskar::stopPanelTimer()
{
    if (panelTimerId == 0)
        return;
    killTimer(panelTimerId);
    panelTimerId = 0;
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

// Presses less than two seconds apart and the repeats of a held key are ignored; every other key
// is dropped.
void Veskar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_F5 || modelShoudongduka != 1 || event->isAutoRepeat())
        return;
    const int now = int(QDateTime::currentDateTime().toSecsSinceEpoch());
    consoleLine("currentStamp - timestamp=", qint64(now - lastF5Stamp));
    if (now - lastF5Stamp <= 1)
        return;
    lastF5Stamp = now;
    consoleLine("F5");
    // The reader library may block in a call: it runs on the reader's thread, and the record
    // comes back to update_info before the port is closed.
    if (!onDemandReader) {
        onDemandReader = std::make_unique<OnDemandReader>(CardReaderLibrary::configured());
        connect(onDemandReader.get(), &OnDemandReader::UpdateUserInfo, this, &Veskar::update_info);
    }
    onDemandReader->requestRead();
}
