#ifndef VESKAR_VESKAR_H
#define VESKAR_VESKAR_H

#include "verify/UploadFields.h"
#include "verify/VerificationType.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <future>
#include <memory>
#include <optional>

class OnDemandReader;
class QGaLiveDialog;
class QLabel;
class QLiveDialog;
class MessageArea;
class QNetworkAccessManager;
class QNetworkReply;
class ReplyEnvelope;
struct VerificationVerdict;

namespace Ui {
class VeskarClass;
}

// The client's only main window: header, sidebar, account-opening QR code, identity panel,
// message area and command buttons.
class Veskar : public QWidget
{
    Q_OBJECT

public:
    Veskar(const char *machineCode, QWidget *parent);
    ~Veskar() override;

    // The operator chose "重新登录": the stored token is gone and the window closed.
    bool wantsLoginAgain() const { return loginAgainRequested; }

    // The pictures the form's style sheets name: all of them are needed for the first paint.
    static QStringList pictures();

public slots:
    void change_qrcode();
    void oneProcessFinished(QNetworkReply *reply);
    void set_qr_image(QImage image);
    void update_info(QString s1, QString s2, QString s3, QString s4, QString s5, QString s6,
        QString s7, QString s8, QString s9, QString s10);
    void check_client();
    void handle_check();
    void record();
    void appDownload();
    void recharge();
    void about();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // F5 reads a card once when cards are read on demand.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Once, before anything else is sent: the network access object, then the first two
    // requests, in this order.
    void connectToService();
    void sendStartupRequest();
    void requestQrCode(int type);
    QByteArray tokenAndMachineQuery() const;
    void handleCheckReply(const ReplyEnvelope &reply);
    void handleQrCodeReply(const ReplyEnvelope &reply);
    void handleClientInfoReply(const ReplyEnvelope &reply);
    void showQrCodeWaiting();
    void noteServiceReach(bool reached);
    void addLoginAgainEntry();
    void logInAgain();
    void clearIdentityPanel();
    void stopPanelTimer();
    // The bracket every entry point runs a verification in: dropped while one runs, panel cleared
    // before and after an aborted flow. `fill` sets the record members the entry point owns and
    // returns false to give up before the flow starts.
    void runVerification(VerificationType type, const std::function<bool()> &fill);
    int verifyIdentity(int type, QString *fields);
    // The steps of verifyIdentity: the photos of each type up to the upload (false when the
    // live capture failed), the upload, and what the verdict leads to.
    bool obtainPhotos(int type, QString *fields);
    // The reply text, or nothing when no verdict came (the operator has been told what is known).
    std::optional<QString> upload(int type, QString *fields);
    int conclude(QString *fields, const VerificationVerdict &verdict);
    void showNames(const QString *fields);
    void showCardPhoto(const QImage &picture);
    void showLivePhoto(const QString &livePhoto);
    bool showPhoto(QLabel &label, const QImage &picture, const char *file);
    void showVerdict(const QString &text, const QString &styleSheet);
    void afterPass(QString *fields);
    void handOff(QString *fields);
    void reportNoAgent();

    // The live capture dialogs live as long as the window, hidden between captures.
    std::unique_ptr<QLiveDialog> liveDialog;
    std::unique_ptr<QGaLiveDialog> gaLiveDialog; // only when modelWzytj is 1
    bool dragging = false;
    QPoint dragCurrent;
    QPoint dragLast;
    QNetworkAccessManager *networkManager = nullptr;
    std::future<QByteArray> programHash; // the program file's fingerprint, until it is sent
    // The identity record: five strings handed on as one block from currentName, so they lie in
    // one array; the names reach its elements.
    QString identityRecord[uploadField::Count];
    QString &currentName = identityRecord[uploadField::Name];
    QString &currentIdNumber = identityRecord[uploadField::IdNumber];
    QString &currentPhoto = identityRecord[uploadField::Photo];
    QString &currentLivePhoto = identityRecord[uploadField::LivePhoto];
    QString &currentChecksum = identityRecord[uploadField::Checksum];
    // Which photo files the running verification wrote: the handoff names only those.
    struct WrittenPhotos
    {
        bool card = false;
        bool live = false;
    } writtenPhotos;
    int panelTimerId = 0; // the 30-second panel timer while it is pending, else 0
    std::unique_ptr<Ui::VeskarClass> ui;
    std::unique_ptr<MessageArea> messages;
    bool serviceUnreachable = false; // the last exchange got no answer at all
    bool loginAgainRequested = false;
    int lastF5Stamp = 0; // second of the last accepted F5
    char machineCode[260] = {};
    std::unique_ptr<OnDemandReader> onDemandReader; // made at the first F5 read
};

#endif // VESKAR_VESKAR_H
