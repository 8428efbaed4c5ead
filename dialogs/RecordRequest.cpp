/*
 * Formats the moments of a record query and sends it as a form with the process-wide token.
 */
#include "dialogs/RecordRequest.h"

#include "core/ProcessValues.h"
#include "service/Endpoints.h"
#include "service/ServiceRequest.h"

#include <QDateTime>

namespace recordRequest {

using serviceRequest::formValue;

QString moment(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QNetworkReply *send(QNetworkAccessManager &manager, const QString &start, const QString &end,
    const char *machineCode)
{
    // machineCode goes in unencoded, so it must hold no character with a meaning in a form, such
    // as & or %.
    return serviceRequest::sendForm(manager, serviceRequest::FormMethod::Put,
        endpoint::clientRecord,
        "&token=" + formValue(QString::fromUtf8(netbarToken)) + "&start=" + formValue(start)
            + "&end=" + formValue(end) + "&machine=" + QByteArray(machineCode));
}

} // namespace recordRequest
