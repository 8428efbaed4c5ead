#include "mainwindow/Veskar.h"

#include "ui_Veskar.h"

#include "app/ConsoleLine.h"
#include "app/ProcessValues.h"
#include "capture/CardReaderLibrary.h"
#include "capture/QGaLiveDialog.h"
#include "capture/QLiveDialog.h"
#include "service/ReplyEnvelope.h"

#include <QDateTime>
#include <QKeyEvent>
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

    liveDialog = std::make_unique<QLiveDialog>(nullptr);
    if (modelWzytj == 1)
        gaLiveDialog = std::make_unique<QGaLiveDialog>(nullptr);
    lastF5Stamp = 0;

    consoleLine("", serverBaseUrl);
    consoleLine("wzytj=", qint64(modelWzytj));
    dragging = false;
}

Veskar::~Veskar() = default;

void Veskar::change_qrcode() { }

void Veskar::oneProcessFinished(QNetworkReply *reply)
{
    const ReplyEnvelope envelope
        = ReplyEnvelope::take(reply, "encodedString=", ReplyEnvelope::Flag::Required);
    Q_UNUSED(envelope) // the window's own paths are dispatched here as they are added
}

void Veskar::set_qr_image(QImage image)
{
    Q_UNUSED(image)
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

void Veskar::check_client() { }

void Veskar::handle_check() { }

void Veskar::record() { }

void Veskar::appDownload() { }

void Veskar::recharge() { }

void Veskar::about() { }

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
    const CardReaderLibrary &reader = CardReaderLibrary::configured();
    if (!reader.openPort())
        return;
    readCard();
    reader.closePort();
}

void Veskar::readCard()
{
    CardRecord record;
    if (CardReaderLibrary::configured().readCard(cardTexts, &record))
        record.passTo([this](const auto &...fields) { update_info(fields...); });
}
