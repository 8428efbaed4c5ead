/*
 * Fills the shared form, then has the stored link drawn on a worker thread; the picture reaches
 * set_qr_image through the event loop, after the constructor.
 */
#include "dialogs/AppDownloadDlg.h"

#include "ui_QRechargeDialog.h"

#include "core/ProcessValues.h"
#include "dialogs/QRcodeThread.h"

#include <QPixmap>

AppDownloadDlg::AppDownloadDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::QRechargeDialog>())
{
    setObjectName(QStringLiteral("AppDownloadDlg")); // else the shared form names it
    ui->setupUi(this);
    setWindowTitle(tr("AppDownloadDlg"));
    ui->label->setText(tr("APP下载二维码"));
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Must follow setupUi, which creates the label whose size sets the picture's: 200 by 200
    // yields 192 by 192.
    if (!netbarAppLink.isEmpty())
        renderQrCode(QString::fromUtf8(netbarAppLink), *ui->label_qrcode, this);
}

AppDownloadDlg::~AppDownloadDlg() = default;

void AppDownloadDlg::set_qr_image(QImage image)
{
    ui->label_qrcode->setPixmap(QPixmap::fromImage(image));
}
