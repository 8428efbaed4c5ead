/*
 * Takes the operator through a chain of requests in which each reply supplies what the next step
 * needs. The constructor asks for a captcha, whose id goes out with the account, the password
 * digest and the typed picture text. The reply to that carries the login token, which is sent back
 * with the SMS code. Replies all arrive in oneProcessFinished, which picks the step by the reply's
 * path. Once the service accepts the login, the protected token is written to user.ini, and only
 * then does resultCode change and the dialog close.
 */
#include "login/QLoginDialog.h"

#include "app/OperatorMessage.h"
#include "core/ConsoleLine.h"
#include "core/Md5Hex.h"
#include "core/ProcessValues.h"
#include "login/CaptchaData.h"
#include "platform/SecretStore.h"
#include "service/Endpoints.h"
#include "service/HttpAccessManager.h"
#include "service/ReplyEnvelope.h"
#include "service/ServiceRequest.h"

#include "ui_QLoginDialog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QSettings>
#include <QTimerEvent>

#include <cstring>

namespace {

using serviceRequest::FormMethod;
using serviceRequest::formValue;

// Seconds, one per timer tick. The button shows 60 at once and 0 after the 60th tick; the 61st
// enables it again.
const int countdownStart = 60;
const char unreachableText[] = "无法连接认证服务";

QString appDownloadLink()
{
    return QStringLiteral("http://") + QString::fromUtf8(appDownloadHost)
        + QStringLiteral(":2777/file/app2/GetAppDownloadLink.html");
}

} // namespace

QLoginDialog::QLoginDialog(const char *machineCode, QWidget *parent)
    : QDialog(parent, Qt::WindowFlags())
    , ui(std::make_unique<Ui::QLoginDialog>())
{
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);
    ui->label_code_image->setAlignment(Qt::AlignCenter); // for the text shown without a picture
    // strncpy writes no terminator when the source fills the space, so the last byte is set by
    // hand. At most 259 characters are kept.
    std::strncpy(this->machineCode, machineCode, sizeof this->machineCode - 1);
    this->machineCode[sizeof this->machineCode - 1] = '\0';
    networkManager = new HttpAccessManager(this);
    connect(
        networkManager, &QNetworkAccessManager::finished, this, &QLoginDialog::oneProcessFinished);
    requestCaptcha();
}

QLoginDialog::~QLoginDialog() = default;

void QLoginDialog::requestCaptcha()
{
    serviceRequest::get(*networkManager, endpoint::authGetCaptcha);
}

// Names the captcha being replaced by its id, so it depends on the captchaId that showCaptcha
// stored last.
void QLoginDialog::reloadCode()
{
    consoleLine("reloadCode");
    serviceRequest::get(
        *networkManager, endpoint::authReloadCaptcha, "?captchaid=" + captchaId.toUtf8());
}

// The fields are checked from the account down. The first empty one gets a message and the focus,
// and nothing is sent.
void QLoginDialog::getSMSCode()
{
    const QString account = ui->lineEdit_account->text().trimmed();
    const QString password = ui->lineEdit_password->text().trimmed();
    const QString imageCode = ui->lineEdit_image_code->text().trimmed();
    if (account.isEmpty()) {
        showOperatorMessage(QStringLiteral("请填写账号"));
        ui->lineEdit_account->setFocus();
        return;
    }
    if (password.isEmpty()) {
        showOperatorMessage(QStringLiteral("请填写密码"));
        ui->lineEdit_password->setFocus();
        return;
    }
    if (imageCode.isEmpty()) {
        showOperatorMessage(QStringLiteral("请填写图片验证码"));
        ui->lineEdit_image_code->setFocus();
        return;
    }

    // Only the digest of the password goes to the service.
    serviceRequest::sendForm(*networkManager, FormMethod::Post, endpoint::authSendVerifyCode,
        "username=" + formValue(account) + "&password=" + md5Hex(password.toUtf8())
            + "&captchaid=" + formValue(captchaId) + "&captchacode=" + formValue(imageCode));
}

void QLoginDialog::clientLogin()
{
    // A login the service accepted but that could not be stored is stored again, not sent.
    if (loginAccepted) {
        storeLogin();
        return;
    }
    // Only startCountdown sets the token, so an empty one means that no SMS request has succeeded
    // in this dialog yet.
    if (loginToken.isEmpty()) {
        showOperatorMessage(QStringLiteral("请先获取短信验证码"));
        return;
    }
    const QString smsCode = ui->lineEdit_phone_code->text();
    if (smsCode.isEmpty()) {
        showOperatorMessage(QStringLiteral("请输入手机验证码"));
        ui->lineEdit_phone_code->setFocus();
        return;
    }
    serviceRequest::sendForm(*networkManager, FormMethod::Post, endpoint::authClientAuth,
        "token=" + formValue(loginToken) + "&code=" + formValue(smsCode)
            + "&machine=" + formValue(QString::fromLatin1(machineCode)));
}

void QLoginDialog::oneProcessFinished(QNetworkReply *reply)
{
    if (serviceRequest::unanswered(*reply))
        reportUnreachable(reply->request().url().path().toUtf8());
    // The login's replies carry the token, so no copy of them is written anywhere.
    const ReplyEnvelope envelope
        = ReplyEnvelope::take(reply, nullptr, ReplyEnvelope::Flag::NotRequired);
    if (!envelope.ok)
        return;
    const QString &path = envelope.path;
    // A refusal ends here whatever step it belongs to. After a refused SMS request a new captcha
    // is fetched as well, and its id replaces captchaId, so the operator has to type the new
    // picture's text.
    if (envelope.number("errCode") != endpoint::loginSuccessCode) {
        showOperatorMessage(envelope.string("msg"));
        if (path == QLatin1String(endpoint::replySendVerifyCode))
            requestCaptcha();
        return;
    }
    // The meaning of "data" depends on the path: id and picture for the two captcha replies, the
    // login token for the SMS reply. The login's own reply leaves it unused.
    const QString data = envelope.string("data");
    if (path == QLatin1String(endpoint::replyGetCaptcha)
        || path == QLatin1String(endpoint::replyReloadCaptcha))
        showCaptcha(data, envelope.string("msg"));
    else if (path == QLatin1String(endpoint::replySendVerifyCode))
        startCountdown(data);
    else if (path == QLatin1String(endpoint::replyClientAuth)) {
        // Set before storing: if storeLogin fails, the next clientLogin sees the flag and only
        // repeats the storing.
        loginAccepted = true;
        storeLogin();
    }
}

// A request that got no answer has no "path" to tell it by, so its own address does. The
// captcha picture says so in place of a picture (看不清楚 asks again); the two buttons say why
// nothing happened.
void QLoginDialog::reportUnreachable(const QByteArray &requestPath)
{
    consoleLine("service unreachable: ", requestPath);
    if (requestPath == endpoint::authGetCaptcha || requestPath == endpoint::authReloadCaptcha) {
        ui->label_code_image->setPixmap(QPixmap());
        ui->label_code_image->setText(QString::fromUtf8(unreachableText));
    } else if (requestPath == endpoint::authSendVerifyCode) {
        showOperatorMessage(
            QStringLiteral("无法连接认证服务，短信验证码没有发送。请检查网络后重试。"));
    } else if (requestPath == endpoint::authClientAuth) {
        showOperatorMessage(QStringLiteral("无法连接认证服务，登录没有完成。请检查网络后重试。"));
    }
}

void QLoginDialog::showCaptcha(const QString &data, const QString &failureText)
{
    // A malformed text leaves the previous id and picture in place, so the two still belong
    // together.
    const std::optional<CaptchaData> captcha = CaptchaData::parse(data);
    if (!captcha) {
        showOperatorMessage(failureText);
        return;
    }
    // Taken even when the picture did not load, so that reloadCode can still name this captcha.
    captchaId = captcha->id;
    ui->label_code_image->setText(QString());
    if (!captcha->picture.isNull())
        ui->label_code_image->setPixmap(QPixmap::fromImage(captcha->picture));
    else
        ui->label_code_image->clear();
}

// Handles an accepted SMS request. An empty token changes nothing: the button stays as it was and
// an earlier token is kept.
void QLoginDialog::startCountdown(const QString &token)
{
    if (token.isEmpty()) {
        showOperatorMessage(QStringLiteral("授权信息获取失败"));
        return;
    }
    ui->pushButton_getcode->setEnabled(false);
    countdown = countdownStart;
    showCountdown();
    // A newer reply restarts the countdown; the older timer has nothing left to drive.
    if (countdownTimerId != 0)
        killTimer(countdownTimerId);
    countdownTimerId = startTimer(1000, Qt::CoarseTimer);
    ui->lineEdit_phone_code->setFocus();
    loginToken = token;
    // The new token's SMS code has not been checked yet. With the flag left over from an earlier
    // token, clientLogin would store this one without sending the code.
    loginAccepted = false;
}

void QLoginDialog::showCountdown()
{
    ui->pushButton_getcode->setText(
        QStringLiteral("剩余 ") + QString::number(countdown) + QStringLiteral("..."));
}

void QLoginDialog::timerEvent(QTimerEvent *event)
{
    // Ticks of other timers belong to the base class. The id is 0 while no countdown runs.
    if (countdownTimerId == 0 || event->timerId() != countdownTimerId) {
        QDialog::timerEvent(event);
        return;
    }
    if (countdown > 0) {
        --countdown;
        showCountdown();
        return;
    }
    ui->pushButton_getcode->setText(QStringLiteral("获取短信验证码"));
    ui->pushButton_getcode->setEnabled(true);
    // The id goes back to 0 along with the timer, so a later startCountdown does not try to kill
    // it again.
    killTimer(countdownTimerId);
    countdownTimerId = 0;
}

// Runs after an accepted login and again from clientLogin after a failure. Each failure returns
// with the dialog open and resultCode unchanged, so the operator can correct the cause and press
// the button again.
void QLoginDialog::storeLogin()
{
    // The token is kept only in protected form; without protection nothing is written.
    const QByteArray protectedToken = createSecretStore()->protect(loginToken.toUtf8());
    if (protectedToken.isEmpty()) {
        showOperatorMessage(QStringLiteral("登录信息保存失败，请检查用户配置目录权限"));
        return;
    }
    // A relative name, so the file lies in the current working directory.
    QSettings user(QStringLiteral("user.ini"), QSettings::IniFormat);
    // Must come before the values: without a codec, Qt 5 writes the Chinese title as escape
    // sequences.
    user.setIniCodec("UTF-8");
    user.setValue(QStringLiteral("netbar/token"), QString::fromLatin1(protectedToken));
    user.setValue(QStringLiteral("netbar/title"), QStringLiteral("维斯卡实名辅助客户端"));
    user.setValue(QStringLiteral("netbar/applink"), appDownloadLink());
    // Writes the file now; otherwise status() could not yet tell of a failed write.
    user.sync();
    if (user.status() != QSettings::NoError) {
        showOperatorMessage(QStringLiteral("登录信息保存失败，请检查工作目录的权限和磁盘空间"));
        return;
    }
    // Set only after the file is written. A dialog closed earlier leaves 0, which is how the
    // caller tells the two apart.
    resultCode = endpoint::loginSuccessCode;
    close();
}
