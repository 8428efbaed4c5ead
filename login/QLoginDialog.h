#ifndef VESKAR_QLOGINDIALOG_H
#define VESKAR_QLOGINDIALOG_H

#include <QDialog>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTimerEvent;

namespace Ui {
class QLoginDialog;
}

// Logs the operator in: picture captcha, SMS code, then the login itself. On success user.ini
// holds the protected token, the title and the app link, `resultCode` is endpoint::loginSuccessCode
// (200) and the dialog has closed itself. The caller reads `resultCode` after exec(), not exec()'s
// value.
class QLoginDialog : public QDialog
{
    Q_OBJECT

public:
    QLoginDialog(const char *machineCode, QWidget *parent);
    ~QLoginDialog() override;

private:
    QNetworkAccessManager *networkManager;

public:
    int resultCode = 0;

private:
    std::unique_ptr<Ui::QLoginDialog> ui;
    QString captchaId;
    QString loginToken;
    bool loginAccepted = false; // the service took loginToken's SMS code; it takes each once
    int countdownTimerId = 0;
    int countdown = 0;
    char machineCode[260];

public slots:
    void oneProcessFinished(QNetworkReply *reply);
    void reloadCode();
    void clientLogin();
    void getSMSCode();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void requestCaptcha();
    void reportUnreachable(const QByteArray &requestPath);
    void showCaptcha(const QString &data, const QString &failureText);
    void startCountdown(const QString &token);
    void showCountdown();
    void storeLogin();
};

#endif // VESKAR_QLOGINDIALOG_H
