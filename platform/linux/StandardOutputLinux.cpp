#include "platform/StandardOutput.h"

#include <climits>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A pipe that polls writable has a free page, and a write of at most PIPE_BUF bytes fits in
// one; a larger write may wait for the reader halfway.
bool pipeTakes(qint64 bytes)
{
    if (bytes > PIPE_BUF)
        return false;
    pollfd output { STDOUT_FILENO, POLLOUT, 0 };
    return ::poll(&output, 1, 0) == 1 && output.revents == POLLOUT;
}

} // namespace

bool standardOutputTakesAtOnce(qint64 bytes)
{
    struct stat status
    {
    };
    if (::fstat(STDOUT_FILENO, &status) != 0)
        return false;
    if (S_ISREG(status.st_mode))
        return true;
    // A terminal holds its writer while it is stopped (Ctrl-S); /dev/null never does.
    if (S_ISCHR(status.st_mode))
        return ::isatty(STDOUT_FILENO) == 0;
    return S_ISFIFO(status.st_mode) && pipeTakes(bytes);
}
