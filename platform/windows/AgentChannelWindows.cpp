/*
 * Finds another program's window by title and passes records to it, waiting for a numeric answer.
 * open() must succeed before send() does anything: it compares the user behind the window's
 * process with our own, or looks for administrator rights, and only then keeps the window. send()
 * blocks its caller but runs a nested event loop meanwhile, so other events are handled before it
 * returns.
 */
#include "platform/windows/AgentChannelWindows.h"

#include "core/ConsoleLine.h"

#include <QEventLoop>
#include <QMetaObject>

#include <string>
#include <thread>
#include <vector>

#include <windows.h>

namespace {

// The user a token stands for, or whether it holds the administrators' group.
std::vector<BYTE> tokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind)
{
    DWORD size = 0;
    // This first call is meant to fail; it only reports how many bytes the data needs.
    GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<BYTE> data(size);
    if (size == 0 || !GetTokenInformation(token, kind, data.data(), size, &size))
        return {};
    return data;
}

bool isAdministrator(HANDLE token, PSID user)
{
    if (IsWellKnownSid(user, WinLocalSystemSid))
        return true;
    const std::vector<BYTE> data = tokenInformation(token, TokenGroups);
    if (data.empty())
        return false;
    const auto *groups = reinterpret_cast<const TOKEN_GROUPS *>(data.data());
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
        const SID_AND_ATTRIBUTES &group = groups->Groups[i];
        // A group can be listed without being enabled: an administrator's program running without
        // elevation has the group for denying access only, and does not count here.
        if ((group.Attributes & SE_GROUP_ENABLED)
            && IsWellKnownSid(group.Sid, WinBuiltinAdministratorsSid))
            return true;
    }
    return false;
}

// The user of a process, as its token's data, empty when it cannot be read.
std::vector<BYTE> processUser(HANDLE process, HANDLE *token)
{
    // On failure the token stays null, which the loop closing the handles in ownerIsTrusted skips.
    if (!OpenProcessToken(process, TOKEN_QUERY, token))
        return {};
    return tokenInformation(*token, TokenUser);
}

// The data must not be empty, and the SID points into it, so it is valid only as long as the
// vector.
PSID sidOf(const std::vector<BYTE> &user)
{
    return reinterpret_cast<const TOKEN_USER *>(user.data())->User.Sid;
}

bool ownerIsTrusted(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const HANDLE owner = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!owner)
        return false;
    HANDLE ownerToken = nullptr;
    HANDLE ownToken = nullptr;
    const std::vector<BYTE> ownerUser = processUser(owner, &ownerToken);
    const std::vector<BYTE> ownUser = processUser(GetCurrentProcess(), &ownToken);
    const bool trusted = !ownerUser.empty() && !ownUser.empty()
        && (EqualSid(sidOf(ownerUser), sidOf(ownUser))
            || isAdministrator(ownerToken, sidOf(ownerUser)));
    for (HANDLE handle : { ownerToken, ownToken, owner }) {
        if (handle)
            CloseHandle(handle);
    }
    return trusted;
}

} // namespace

AgentChannelWindows::AgentChannelWindows(int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
}

bool AgentChannelWindows::open(const QString &name)
{
    const std::wstring title = name.toStdWString();
    const HWND window = FindWindowW(nullptr, title.c_str());
    if (!window)
        return false;
    if (!ownerIsTrusted(window)) {
        consoleLine("agent of another user refused=", name);
        return false;
    }
    m_window = reinterpret_cast<quintptr>(window);
    return true;
}

std::optional<quint32> AgentChannelWindows::send(quint32 tag, const QByteArray &record)
{
    if (!m_window)
        return std::nullopt;
    COPYDATASTRUCT message { ULONG_PTR(tag), DWORD(record.size()),
        const_cast<char *>(record.constData()) };
    DWORD_PTR answer = 0;
    LRESULT sent = 0;
    // The window keeps painting while the agent takes its time; the send returns within the
    // bound whatever the agent does, so the thread always ends.
    QEventLoop loop;
    std::thread sender([&] {
        sent = SendMessageTimeoutW(reinterpret_cast<HWND>(m_window), WM_COPYDATA, 0,
            reinterpret_cast<LPARAM>(&message), SMTO_ABORTIFHUNG, UINT(m_timeoutMs), &answer);
        // Queued, so that an answer arriving before exec() has started still ends the loop: the
        // call waits in this thread's event queue.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    // The thread uses message, answer, sent and loop by reference, so it must be finished before
    // they go out of scope.
    sender.join();
    // Zero means that the time ran out, the window hung or the send failed; an answer of zero from
    // the agent is still a valid result.
    if (!sent) {
        consoleLine("agent did not answer in ms=", qint64(m_timeoutMs));
        return std::nullopt;
    }
    return quint32(answer);
}

std::unique_ptr<AgentChannel> createAgentChannel(int timeoutMs)
{
    return std::make_unique<AgentChannelWindows>(timeoutMs);
}
