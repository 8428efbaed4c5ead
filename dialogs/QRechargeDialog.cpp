#include "dialogs/QRechargeDialog.h"

#include "ui_QRechargeDialog.h"

#include "core/ProcessValues.h"
#include "dialogs/QRcodeThread.h"
#include "service/ServiceRequest.h"

#include <QPixmap>

namespace {

// The account comes from the service, so it is encoded as a query value: it cannot add
// parameters of its own to the payment page's address.
QString paymentLink()
{
    return QString::fromUtf8(paymentPageUrl) + QStringLiteral("/pay/money.html?barid=")
        + QString::fromLatin1(serviceRequest::formValue(QString::fromLocal8Bit(netbarAccount)));
}

} // namespace

QRechargeDialog::QRechargeDialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::QRechargeDialog>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    renderQrCode(paymentLink(), *ui->label_qrcode, this);
}

QRechargeDialog::~QRechargeDialog() = default;

void QRechargeDialog::set_qr_image(QImage qImage)
{
    ui->label_qrcode->setPixmap(QPixmap::fromImage(qImage));
}
