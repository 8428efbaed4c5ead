#ifndef VESKAR_QABOUTDIALOG_H
#define VESKAR_QABOUTDIALOG_H

#include <QDialog>

#include <memory>

namespace Ui {
class QAboutDialog;
}

// Shows the version the service last reported, the logged-in account and the place name, as
// they stood when the dialog was built.
class QAboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QAboutDialog(QWidget *parent);
    ~QAboutDialog() override;

private:
    std::unique_ptr<Ui::QAboutDialog> ui;
};

#endif // VESKAR_QABOUTDIALOG_H
