#ifndef VESKAR_QUPLOADDIALOG_H
#define VESKAR_QUPLOADDIALOG_H

#include "verify/DeductionLookup.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace Ui {
class QUploadDialog;
}

// Sends one verification request and waits modally for its reply, which it keeps without
// reading it. Used as: construct, upload(), exec(), read the outcome, destroy. A request that
// may have reached the service but ended without its reply (a reset, a closed connection, the
// transfer bound, or 取消 while it was under way) leaves the verdict unknown: the dialog then
// asks the record list whether the service charged for it before it closes. Destroying the
// dialog aborts what is still in flight.
class QUploadDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Ending {
        Replied, // replyText holds the reply's body
        NotSent, // no connection to the service: nothing was charged
        Cancelled, // 取消 with nothing sent (a type of none of the three)
        Unknown, // the service may have taken it: `lookup` tells what its records say
    };

    QUploadDialog(const char *machineCode, QWidget *parent);
    ~QUploadDialog() override;

    // Sends the request of `type` (a VerificationType) for the five identity strings from `fields`
    // and returns at once; another type sends nothing and the dialog waits for the cancel.
    void upload(int type, const QString *fields);
    // 取消, Escape and a close: before the request is out it is dropped; after, the service may
    // have it, so its records are asked; while they are asked, the asking is given up and the
    // result stays unknown.
    void reject() override;

    QString replyText; // the reply's body as UTF-8 text; empty unless Replied
    Ending ending = Ending::Cancelled;
    DeductionLookup::Result lookup; // with Ending::Unknown

public slots:
    void oneProcessFinished(QNetworkReply *reply);

private:
    void lookUpDeduction();
    void lookedUp(const DeductionLookup::Result &result);

    std::unique_ptr<Ui::QUploadDialog> ui;
    QNetworkAccessManager *networkManager;
    DeductionLookup *deductionLookup;
    char machineCode[260] = {};
    QNetworkReply *inFlight = nullptr;
    QString personId;
    QDateTime startedAt; // when the request went out; a charge for it cannot be older
};

#endif // VESKAR_QUPLOADDIALOG_H
