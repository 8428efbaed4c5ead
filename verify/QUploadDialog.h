#ifndef VESKAR_QUPLOADDIALOG_H
#define VESKAR_QUPLOADDIALOG_H

#include <QDialog>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace Ui {
class QUploadDialog;
}

// Sends one verification request and waits modally for its reply, which it keeps without
// reading it. Used as: construct, upload(), exec(), read replyText, destroy. Cancelling leaves
// replyText empty; destroying the dialog aborts a request still in flight.
class QUploadDialog : public QDialog
{
    Q_OBJECT

public:
    QUploadDialog(const char *machineCode, QWidget *parent);
    ~QUploadDialog() override;

    // Sends the request of `type` (1, 2 or 3) for the five identity strings from `fields` and
    // returns at once; another type sends nothing and the dialog waits for the cancel.
    void upload(int type, const QString *fields);

    QString replyText; // the reply's body as UTF-8 text; empty until one arrives

public slots:
    void oneProcessFinished(QNetworkReply *reply);

private:
    std::unique_ptr<Ui::QUploadDialog> ui;
    QNetworkAccessManager *networkManager;
    char machineCode[260] = {};
};

#endif // VESKAR_QUPLOADDIALOG_H
