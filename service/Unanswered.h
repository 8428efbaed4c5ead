#ifndef VESKAR_UNANSWERED_H
#define VESKAR_UNANSWERED_H

class QNetworkReply;

// A finished request that got no answer at all from the service (no connection, a reset or a
// time-out before the reply's head): not a reply the service gave, so it carries no "path".
bool unanswered(const QNetworkReply &reply);

#endif // VESKAR_UNANSWERED_H
