/*
 * Takes a typed name and identity number and accepts only a non-empty name with a number that
 * passes checkIdNumber(); otherwise a message appears and the focus returns to the field at fault.
 */
#include "verify/QHandleDialog.h"

#include "app/OperatorMessage.h"
#include "verify/IdNumberCheck.h"

#include "ui_QHandleDialog.h"

QHandleDialog::QHandleDialog(QWidget *parent)
    : QDialog(parent, Qt::WindowFlags())
    , ui(std::make_unique<Ui::QHandleDialog>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->lineEdit_name->setFocus();
}

QHandleDialog::~QHandleDialog() = default;

void QHandleDialog::submit()
{
    // Stored before the checks, so refused input stays in these members too.
    customerName = ui->lineEdit_name->text().trimmed();
    customerId = ui->lineEdit_id->text().trimmed();
    if (customerName.isEmpty()) {
        showOperatorMessage(QStringLiteral("请输入客户姓名"));
        ui->lineEdit_name->setFocus();
        return;
    }
    if (checkIdNumber(customerId)) {
        accept();
        return;
    }
    showOperatorMessage(QStringLiteral("请正确输入客人证件号码"));
    ui->lineEdit_id->setFocus();
}
