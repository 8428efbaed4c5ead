#ifndef VESKAR_QHANDLEDIALOG_H
#define VESKAR_QHANDLEDIALOG_H

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class QHandleDialog;
}

// Manual entry of a customer who has no card to read: a name and an identity number with a
// valid check character. The caller reads customerName and customerId after exec() returned
// Accepted; the dialog stays open until the input passes or the operator cancels.
class QHandleDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QHandleDialog(QWidget *parent);
    ~QHandleDialog() override;

    QString customerName; // as last submitted, trimmed
    QString customerId; // as last submitted, trimmed

public slots:
    void submit();

private:
    std::unique_ptr<Ui::QHandleDialog> ui;
};

#endif // VESKAR_QHANDLEDIALOG_H
