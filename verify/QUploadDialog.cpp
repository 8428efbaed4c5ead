#include "verify/QUploadDialog.h"

#include "app/ConsoleLine.h"
#include "app/ProcessValues.h"
#include "service/ReplyEnvelope.h"
#include "service/ServiceRequest.h"
#include "verify/UploadFields.h"
#include "verify/UploadRequest.h"

#include "ui_QUploadDialog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstring>

QUploadDialog::QUploadDialog(const char *machineCode, QWidget *parent)
    : QDialog(parent, Qt::WindowFlags())
    , ui(std::make_unique<Ui::QUploadDialog>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    std::strncpy(this->machineCode, machineCode, sizeof this->machineCode - 1);
    networkManager = new QNetworkAccessManager(this);
    connect(
        networkManager, &QNetworkAccessManager::finished, this, &QUploadDialog::oneProcessFinished);
}

QUploadDialog::~QUploadDialog()
{
    // The widget base deletes the manager, and with it an unfinished reply, before the
    // connection goes: nothing may reach the slot of a dialog being destroyed.
    networkManager->disconnect(this);
}

void QUploadDialog::upload(int type, const QString *fields)
{
    replyText.clear();
    consoleLine("QUploadDialog-name=", fields[uploadField::Name]);
    const UploadRequest request = UploadRequest::build(type, fields, netbarToken, machineCode);
    if (request.path.isEmpty())
        return;
    serviceRequest::sendForm(*networkManager, serviceRequest::FormMethod::Put, request.path,
        request.body, serviceRequest::Deadline::Verification);
}

void QUploadDialog::oneProcessFinished(QNetworkReply *reply)
{
    replyText = ReplyEnvelope::takeText(reply, "webContent=");
    close();
}
