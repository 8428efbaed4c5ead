#include "verify/QUploadDialog.h"

#include "core/ConsoleLine.h"
#include "core/ProcessValues.h"
#include "service/HttpAccessManager.h"
#include "service/ReplyEnvelope.h"
#include "service/ServiceRequest.h"
#include "verify/UploadFields.h"
#include "verify/UploadRequest.h"

#include "ui_QUploadDialog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstring>

namespace {

// No answer, or one that broke off in its body (reset, closed, timed out, aborted): no verdict
// arrived, whatever the service did with the request.
bool endedWithoutReply(const QNetworkReply &reply)
{
    return serviceRequest::replyEnd(reply) != serviceRequest::ReplyEnd::Answered;
}

// Without a connection nothing got through. Any other break (the operator's cancel included)
// may have come after the service had the whole request: its records tell.
bool reachedService(const QNetworkReply &reply)
{
    return serviceRequest::replyEnd(reply) != serviceRequest::ReplyEnd::Refused;
}

} // namespace

QUploadDialog::QUploadDialog(const char *machineCode, QWidget *parent)
    : QDialog(parent, Qt::WindowFlags())
    , ui(std::make_unique<Ui::QUploadDialog>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    std::strncpy(this->machineCode, machineCode, sizeof this->machineCode - 1);
    networkManager = new HttpAccessManager(this);
    connect(
        networkManager, &QNetworkAccessManager::finished, this, &QUploadDialog::oneProcessFinished);
    deductionLookup = new DeductionLookup(this->machineCode, this);
    connect(deductionLookup, &DeductionLookup::finished, this, &QUploadDialog::lookedUp);
}

QUploadDialog::~QUploadDialog()
{
    // The widget base deletes the manager, and with it an unfinished reply, before the
    // connection goes: nothing may reach the slot of a dialog being destroyed.
    networkManager->disconnect(this);
    deductionLookup->disconnect(this);
}

void QUploadDialog::upload(int type, const QString *fields)
{
    replyText.clear();
    ending = Ending::Cancelled;
    consoleLine("QUploadDialog-name=", fields[uploadField::Name]);
    const UploadRequest request = UploadRequest::build(type, fields, netbarToken, machineCode);
    if (request.path.isEmpty())
        return;
    personId = fields[uploadField::IdNumber];
    startedAt = QDateTime::currentDateTime();
    inFlight = serviceRequest::sendFormOnce(*networkManager, serviceRequest::FormMethod::Put,
        request.path, request.body, serviceRequest::Deadline::Verification);
}

void QUploadDialog::oneProcessFinished(QNetworkReply *reply)
{
    if (reply != inFlight) {
        reply->deleteLater();
        return;
    }
    inFlight = nullptr;
    const bool broken = endedWithoutReply(*reply);
    const QString text = ReplyEnvelope::takeText(reply, "webContent=");
    if (!broken) {
        replyText = text;
        ending = Ending::Replied;
    } else if (reachedService(*reply)) {
        return lookUpDeduction();
    } else {
        ending = Ending::NotSent;
    }
    close();
}

void QUploadDialog::reject()
{
    if (deductionLookup->isRunning())
        return deductionLookup->stop();
    if (!inFlight)
        return QDialog::reject();
    consoleLine("upload cancelled");
    inFlight->abort(); // finishes it: oneProcessFinished decides what follows
}

void QUploadDialog::lookUpDeduction()
{
    ending = Ending::Unknown;
    consoleLine("verification reply lost, asking the record list for ", personId);
    ui->label->setText(QStringLiteral("查询认证记录..."));
    deductionLookup->start(personId, startedAt);
}

void QUploadDialog::lookedUp(const DeductionLookup::Result &result)
{
    lookup = result;
    close();
}
