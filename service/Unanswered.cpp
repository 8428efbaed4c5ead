/*
 * Counts a request as unanswered only when it ended in an error and no HTTP status was stored.
 */
#include "service/Unanswered.h"

#include <QNetworkReply>

bool unanswered(const QNetworkReply &reply)
{
    return reply.error() != QNetworkReply::NoError
        && !reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}
