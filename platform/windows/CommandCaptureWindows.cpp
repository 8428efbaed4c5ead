#include "platform/CommandCapture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QString>

#include <algorithm>

#include <windows.h>

namespace {

constexpr int captureLimit = 10000;
constexpr int captureTimeoutMs = 5000;
constexpr DWORD pollIntervalMs = 10;

// Closes what it holds when it goes; the capture has several ways out.
class Handle
{
public:
    explicit Handle(HANDLE handle = nullptr)
        : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle)
    {
    }
    ~Handle() { close(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    HANDLE get() const { return m_handle; }
    HANDLE *receive() { return &m_handle; }
    void close()
    {
        if (m_handle)
            CloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    HANDLE m_handle;
};

// One argument as CreateProcessW's command line splits it back (quoted when it holds a blank).
QString quoted(const QString &argument)
{
    if (!argument.isEmpty() && !argument.contains(QLatin1Char(' '))
        && !argument.contains(QLatin1Char('\t')) && !argument.contains(QLatin1Char('"')))
        return argument;
    QString text = argument;
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The child sees this as its standard input: wmic waits for input that never comes when it
// inherits an open pipe or console.
HANDLE openNullInput()
{
    SECURITY_ATTRIBUTES inheritable { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
    return CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
        OPEN_EXISTING, 0, nullptr);
}

// Appends what the pipe holds now, up to the limit; false once every writer has closed it.
bool readAvailable(HANDLE output, QByteArray &captured)
{
    DWORD available = 0;
    if (!PeekNamedPipe(output, nullptr, 0, nullptr, &available, nullptr))
        return false;
    char chunk[4096];
    while (available > 0 && captured.size() < captureLimit) {
        const DWORD wanted = std::min<DWORD>(
            { available, DWORD(sizeof chunk), DWORD(captureLimit - captured.size()) });
        DWORD count = 0;
        if (!ReadFile(output, chunk, wanted, &count, nullptr) || count == 0)
            return false;
        captured.append(chunk, int(count));
        available -= count;
    }
    return true;
}

// Everything the command writes until it ends (or every writer closed the pipe), the time is up
// or the limit is reached. One early read can return the heading without the value.
QByteArray readUntilEnd(HANDLE process, HANDLE output)
{
    const QDeadlineTimer deadline(captureTimeoutMs);
    QByteArray captured;
    while (captured.size() < captureLimit && !deadline.hasExpired()) {
        const bool ended = WaitForSingleObject(process, pollIntervalMs) == WAIT_OBJECT_0;
        // A program it started may keep the pipe open; the command's end is the end.
        if (!readAvailable(output, captured) || ended)
            break;
    }
    return captured;
}

// wmic writes the ANSI code page, or UTF-16LE with a byte-order mark (Wine's, and Windows' own
// when asked to); the marker is looked for in 8-bit text.
QByteArray eightBitText(const QByteArray &captured)
{
    if (!captured.startsWith("\xFF\xFE"))
        return captured;
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t *>(captured.constData() + 2), (captured.size() - 2) / 2);
    return text.toLocal8Bit();
}

} // namespace

bool runCommandCapture(char *out, const QStringList &command, const char *marker, int skip)
{
    if (command.isEmpty())
        return false;
    SECURITY_ATTRIBUTES inheritable { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
    Handle readEnd;
    Handle writeEnd;
    if (!CreatePipe(readEnd.receive(), writeEnd.receive(), &inheritable, 0))
        return false;
    // Only the write end goes to the child; the read end stays here.
    SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    Handle nullInput(openNullInput());

    STARTUPINFOW startup {};
    GetStartupInfoW(&startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = nullInput.get();
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = writeEnd.get();

    QStringList parts;
    for (const QString &argument : command)
        parts.append(quoted(argument));
    parts.first() = quoted(QDir::toNativeSeparators(command.first()));
    std::wstring commandLine = parts.join(QLatin1Char(' ')).toStdWString();
    PROCESS_INFORMATION child {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
            &startup, &child))
        return false;
    Handle process(child.hProcess);
    Handle thread(child.hThread);
    // The pipe ends when the child's copy of the write end closes, not ours.
    writeEnd.close();

    const QByteArray captured = readUntilEnd(process.get(), readEnd.get());
    // A command still running after the limit or the time-out is not left behind.
    if (WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT)
        TerminateProcess(process.get(), 1);
    return extractAfterMarker(eightBitText(captured), marker, skip, out, identifierBufferSize);
}
