#ifndef VESKAR_LISTENBACKLOG_H
#define VESKAR_LISTENBACKLOG_H

#include <QtGlobal>

// Lets a listening socket queue as many connection attempts as the system allows, for servers
// whose library listens with a small fixed backlog. False when the socket refused.
bool widenListenBacklog(qintptr socketDescriptor);

#endif // VESKAR_LISTENBACKLOG_H
