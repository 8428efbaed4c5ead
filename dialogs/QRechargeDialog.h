#ifndef VESKAR_QRECHARGEDIALOG_H
#define VESKAR_QRECHARGEDIALOG_H

#include <QDialog>
#include <QImage>

#include <memory>

namespace Ui {
class QRechargeDialog;
}

// Shows the payment page of the logged-in account as a QR code, for topping up points from a
// phone. Only renders the link; it sends nothing itself.
class QRechargeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QRechargeDialog(QWidget *parent);
    ~QRechargeDialog() override;

public slots:
    void set_qr_image(QImage qImage);

private:
    std::unique_ptr<Ui::QRechargeDialog> ui;
};

#endif // VESKAR_QRECHARGEDIALOG_H
