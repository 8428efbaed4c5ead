#include "platform/ListenBacklog.h"

#include <sys/socket.h>

bool widenListenBacklog(qintptr socketDescriptor)
{
    // listen() again on a listening socket only changes its backlog; the kernel caps it at
    // net.core.somaxconn.
    return ::listen(int(socketDescriptor), SOMAXCONN) == 0;
}
