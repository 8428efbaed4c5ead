#include "dialogs/QRecordDialog.h"

#include "ui_QRecordDialog.h"

#include "app/OperatorMessage.h"
#include "dialogs/RecordReplyReader.h"
#include "dialogs/RecordRequest.h"
#include "service/HttpAccessManager.h"
#include "service/ReplyEnvelope.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardItemModel>

#include <cstring>

namespace {

const int columnWidths[] = { 270, 240, 130 };

// The header's own font, made smaller where needed so that the numbers of a day's longest list
// (five digits) fit the width the row numbers have.
QFont rowNumberFont(QFont font, int width)
{
    const int margins = 4;
    while (font.pointSize() > 6
        && QFontMetrics(font).horizontalAdvance(QStringLiteral("00000")) + margins > width)
        font.setPointSize(font.pointSize() - 1);
    return font;
}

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
    // The column titles are labels at fixed places over the table: the row numbers take the
    // width that lets the second column start under its title, and so the third under its own
    // and the first with its title over its left part. Without this the numbers of a long list
    // push the columns right of their titles and past the table's edge.
    const int rowNumberWidth = ui->label_6->x() - ui->tableView_record->x()
        - ui->tableView_record->frameWidth() - columnWidths[0];
    QHeaderView *rowNumbers = ui->tableView_record->verticalHeader();
    rowNumbers->setFixedWidth(rowNumberWidth);
    rowNumbers->setDefaultAlignment(Qt::AlignCenter);
    rowNumbers->setFont(rowNumberFont(rowNumbers->font(), rowNumberWidth));
    // The label over the table only shows what it says; clicks go to the table beneath.
    ui->label_norecord->setAttribute(Qt::WA_TransparentForMouseEvents);
    std::strncpy(this->machine, machine, sizeof this->machine - 1);
    ui->startDate->setDate(QDate::currentDate());
    ui->endDate->setDate(QDate::currentDate());
    ui->startTime->setDateTime(QDateTime::currentDateTime());
    ui->endTime->setDateTime(QDateTime::currentDateTime());

    networkManager = new HttpAccessManager(this);
    connect(
        networkManager, &QNetworkAccessManager::finished, this, &QRecordDialog::oneProcessFinished);
    reader = new RecordReplyReader(this);
    connect(reader, &RecordReplyReader::refused, this, showOperatorMessage);
    connect(reader, &RecordReplyReader::listed, this, &QRecordDialog::showRecords);
}

QRecordDialog::~QRecordDialog() = default;

void QRecordDialog::search()
{
    const QString start = moment(ui->startDate, ui->startTime);
    const QString end = moment(ui->endDate, ui->endTime);
    recordRequest::send(*networkManager, start, end, machine);
}

void QRecordDialog::oneProcessFinished(QNetworkReply *reply)
{
    reader->read(ReplyEnvelope::takeBody(reply));
}

void QRecordDialog::showRecords(QStandardItemModel *model, qint64 total)
{
    model->setParent(this);
    // The view lets go of the previous model; without the delete every search would keep one
    // more until the dialog closes. Its selection goes here; the model itself, thousands of
    // items, on the reader's thread.
    QAbstractItemModel *previous = ui->tableView_record->model();
    QItemSelectionModel *previousSelection = ui->tableView_record->selectionModel();
    ui->tableView_record->setModel(model);
    delete previousSelection;
    if (previous)
        reader->dispose(previous);
    // A search that found nothing says so over the empty table.
    ui->label_norecord->setVisible(model->rowCount() == 0);
    ui->total->setText(QString::number(total));
    for (int column = 0; column < 3; ++column)
        ui->tableView_record->setColumnWidth(column, columnWidths[column]);
}
