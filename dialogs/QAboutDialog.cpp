#include "dialogs/QAboutDialog.h"

#include "ui_QAboutDialog.h"

#include "core/ProcessValues.h"
#include "core/ShownText.h"

QAboutDialog::QAboutDialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::QAboutDialog>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->label_version->setText(QString::number(netbarCurVersion));
    ui->label_account->setText(shownText::forDisplay(QString::fromLocal8Bit(netbarAccount)));
    ui->textEdit_placename->setEnabled(false);
    // The name comes from the service: shown as it is, never read as markup.
    ui->textEdit_placename->setPlainText(shownText::forDisplay(QString::fromUtf8(netbarPlaceName)));
}

QAboutDialog::~QAboutDialog() = default;
