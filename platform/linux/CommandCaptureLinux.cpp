#include "platform/CommandCapture.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int captureLimit = 10000;
constexpr int captureTimeoutMs = 5000;

// The command runs without Qt's process class, so the machine code can be taken on a thread of
// its own while the application object is still being built.
struct Child
{
    pid_t pid = -1;
    int output = -1; // read end of the pipe that carries standard output and error
};

// Starts `command` with standard input from /dev/null and standard output and error into one
// pipe whose read end does not block. A pid of -1 when it cannot be started.
Child spawnCapturing(const QStringList &command)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    std::vector<QByteArray> texts;
    for (const QString &part : command)
        texts.push_back(part.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    Child child;
    const int failure = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (failure != 0) {
        close(pipeEnds[0]);
        return {};
    }
    fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    child.output = pipeEnds[0];
    return child;
}

// Appends what the pipe holds now, up to the limit; false once the pipe has ended.
bool readAvailable(int output, QByteArray &captured)
{
    char chunk[4096];
    while (captured.size() < captureLimit) {
        const ssize_t count
            = read(output, chunk, std::min<size_t>(sizeof chunk, captureLimit - captured.size()));
        if (count > 0)
            captured.append(chunk, int(count));
        else if (count < 0 && errno == EINTR)
            continue;
        else
            return count < 0 && errno == EAGAIN;
    }
    return true;
}

// True once the command has ended; it is left to be reaped.
bool hasEnded(pid_t pid)
{
    siginfo_t info {};
    return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Everything the command writes until it ends, the time is up or the limit is reached. A
// single early read could return part of the output, and with it a different identifier.
QByteArray readUntilEnd(const Child &child)
{
    const QDeadlineTimer deadline(captureTimeoutMs);
    QByteArray captured;
    bool open = true;
    while (captured.size() < captureLimit && !deadline.hasExpired()) {
        if (open) {
            pollfd watched { child.output, POLLIN, 0 };
            if (poll(&watched, 1, int(deadline.remainingTime())) < 0 && errno != EINTR)
                break;
            open = readAvailable(child.output, captured);
            continue;
        }
        // The output has ended; the command is ending too (or lingers until the time is up).
        if (hasEnded(child.pid))
            break;
        usleep(500);
    }
    return captured;
}

} // namespace

bool runCommandCapture(char *out, const QStringList &command, const char *marker, int skip)
{
    if (command.isEmpty())
        return false;
    const Child child = spawnCapturing(command);
    if (child.pid < 0)
        return false;
    const QByteArray captured = readUntilEnd(child);
    close(child.output);
    // A command still writing after the limit or the time-out is not left behind.
    if (!hasEnded(child.pid))
        kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
    return extractAfterMarker(captured, marker, skip, out, identifierBufferSize);
}
