#ifndef VESKAR_RECORDREQUEST_H
#define VESKAR_RECORDREQUEST_H

#include <QByteArray>
#include <QString>

class QDateTime;
class QNetworkAccessManager;
class QNetworkReply;

// The record request: the point deductions of the logged-in account between two moments, both
// included, given as "yyyy-MM-dd hh:mm:ss" local time. The reply is read with RecordList.
namespace recordRequest {

QString moment(const QDateTime &time);

// PUT "/clientrecord" with the body "&token=", "&start=", "&end=" (percent-encoded) and
// "&machine=" (as it is).
QNetworkReply *send(QNetworkAccessManager &manager, const QString &start, const QString &end,
    const char *machineCode);

} // namespace recordRequest

#endif // VESKAR_RECORDREQUEST_H
