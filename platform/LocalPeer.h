#ifndef VESKAR_LOCALPEER_H
#define VESKAR_LOCALPEER_H

#include <QtGlobal>

// Whether the program at the other end of a connected local socket may be handed what this
// user's session holds: it runs as this same user or as the administrator. False when the
// system cannot tell.
bool localPeerIsTrusted(qintptr socketDescriptor);

#endif // VESKAR_LOCALPEER_H
