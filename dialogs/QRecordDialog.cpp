#include "dialogs/QRecordDialog.h"

#include "ui_QRecordDialog.h"

#include "app/OperatorMessage.h"
#include "app/ProcessValues.h"
#include "dialogs/RecordList.h"
#include "service/Endpoints.h"
#include "service/ReplyEnvelope.h"
#include "service/ServiceRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardItemModel>

#include <cstring>

namespace {

using serviceRequest::formValue;

const int columnWidths[] = { 270, 240, 130 };

QString moment(const QDateEdit *date, const QDateTimeEdit *time)
{
    return date->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + time->time().toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

QRecordDialog::QRecordDialog(const char *machine, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::QRecordDialog>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    std::strncpy(this->machine, machine, sizeof this->machine - 1);
    ui->startDate->setDate(QDate::currentDate());
    ui->endDate->setDate(QDate::currentDate());
    ui->startTime->setDateTime(QDateTime::currentDateTime());
    ui->endTime->setDateTime(QDateTime::currentDateTime());

    networkManager = new QNetworkAccessManager(this);
    connect(
        networkManager, &QNetworkAccessManager::finished, this, &QRecordDialog::oneProcessFinished);
}

QRecordDialog::~QRecordDialog() = default;

void QRecordDialog::search()
{
    const QString start = moment(ui->startDate, ui->startTime);
    const QString end = moment(ui->endDate, ui->endTime);
    serviceRequest::sendForm(*networkManager, serviceRequest::FormMethod::Put,
        endpoint::clientRecord,
        "&token=" + formValue(QString::fromUtf8(netbarToken)) + "&start=" + formValue(start)
            + "&end=" + formValue(end) + "&machine=" + QByteArray(machine));
}

void QRecordDialog::oneProcessFinished(QNetworkReply *reply)
{
    const ReplyEnvelope envelope
        = ReplyEnvelope::take(reply, "webContent=", ReplyEnvelope::Flag::Required);
    if (!envelope.ok)
        return;
    if (envelope.number("errCode") != endpoint::serviceSuccessCode) {
        showOperatorMessage(envelope.string("message"));
        return;
    }
    if (const std::optional<RecordList> list = RecordList::fromData(envelope.string("data")))
        showRecords(*list);
}

void QRecordDialog::showRecords(const RecordList &list)
{
    // Three columns even when empty, so the widths below hold for an empty list as well.
    auto *fresh = new QStandardItemModel(0, 3, this);
    for (const RecordList::Row &row : list.rows) {
        fresh->appendRow({ new QStandardItem(row.time), new QStandardItem(row.personId),
            new QStandardItem(QString::number(row.balance)) });
    }
    // The view lets go of the previous model (its selection goes with it); without the delete
    // every search would keep one more until the dialog closes.
    QAbstractItemModel *previous = ui->tableView_record->model();
    ui->tableView_record->setModel(fresh);
    delete previous;
    ui->total->setText(QString::number(list.total));
    for (int column = 0; column < 3; ++column)
        ui->tableView_record->setColumnWidth(column, columnWidths[column]);
}
