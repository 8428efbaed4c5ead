#ifndef VESKAR_APPDOWNLOADDLG_H
#define VESKAR_APPDOWNLOADDLG_H

#include <QDialog>
#include <QImage>

#include <memory>

namespace Ui {
class QRechargeDialog;
}

// Shows the companion app's download page as a QR code. Shares the recharge dialog's form; only
// the title, the caption and the link differ. Without a stored link the QR area stays empty.
class AppDownloadDlg : public QDialog
{
    Q_OBJECT

public:
    explicit AppDownloadDlg(QWidget *parent);
    ~AppDownloadDlg() override;

public slots:
    void set_qr_image(QImage image);

private:
    std::unique_ptr<Ui::QRechargeDialog> ui;
};

#endif // VESKAR_APPDOWNLOADDLG_H
