#include "platform/LocalPeer.h"

#include <sys/socket.h>
#include <unistd.h>

bool localPeerIsTrusted(qintptr socketDescriptor)
{
    // The kernel records who connected or listened at the other end; nobody can forge it.
    ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0
        || size != sizeof peer)
        return false;
    return peer.uid == ::geteuid() || peer.uid == 0;
}
