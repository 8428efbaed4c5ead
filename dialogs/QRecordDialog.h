#ifndef VESKAR_QRECORDDIALOG_H
#define VESKAR_QRECORDDIALOG_H

#include <QDialog>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QStandardItemModel;
class RecordReplyReader;

namespace Ui {
class QRecordDialog;
}

// Lists the point deductions the service recorded for the logged-in account between two
// moments, with the sum deducted. Each search replaces the table with the latest good reply.
class QRecordDialog : public QDialog
{
    Q_OBJECT

public:
    QRecordDialog(const char *machine, QWidget *parent);
    ~QRecordDialog() override;

public slots:
    void search();
    void oneProcessFinished(QNetworkReply *reply);

private:
    void showRecords(QStandardItemModel *model, qint64 total);

    std::unique_ptr<Ui::QRecordDialog> ui;
    QNetworkAccessManager *networkManager = nullptr;
    RecordReplyReader *reader = nullptr; // reads the replies off the GUI thread
    char machine[260] = {};
};

#endif // VESKAR_QRECORDDIALOG_H
