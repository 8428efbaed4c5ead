#include "platform/WorkingFiles.h"

#include <QDir>
#include <QFile>

#include <string>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace workingFiles {

namespace {

std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Opens `file` with `access`, creating it when missing, and hands it to `file` in `mode`
// (`flags` for the descriptor). The reparse point itself is opened, not what it points at, so a
// link is seen and refused, as is a second name of another file when `oneName` is set.
Opened openNoLink(QFile &file, DWORD access, int flags, QIODevice::OpenMode mode, bool oneName)
{
    const HANDLE handle = CreateFileW(nativePath(file.fileName()).c_str(),
        access | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return Opened::Failed;
    BY_HANDLE_FILE_INFORMATION information {};
    const bool known = GetFileInformationByHandle(handle, &information);
    if (!known || (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        || (oneName && information.nNumberOfLinks != 1)) {
        CloseHandle(handle);
        return known ? Opened::RefusedLink : Opened::Failed;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return Opened::Failed;
    }
    if (!file.open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
        _close(descriptor);
        return Opened::Failed;
    }
    return Opened::Yes;
}

} // namespace

Opened openForAppendNoLink(QFile &file)
{
    return openNoLink(file, FILE_APPEND_DATA, _O_WRONLY | _O_APPEND,
        QIODevice::WriteOnly | QIODevice::Append, false);
}

Opened openForRewriteNoLink(QFile &file)
{
    const Opened opened = openNoLink(file, GENERIC_WRITE, _O_WRONLY, QIODevice::WriteOnly, true);
    if (opened == Opened::Yes && !file.resize(0)) {
        file.close();
        return Opened::Failed;
    }
    return opened;
}

bool replace(const QString &from, const QString &to)
{
    // The move works on the names: a link named `to` is replaced, its target left alone.
    return MoveFileExW(nativePath(from).c_str(), nativePath(to).c_str(), MOVEFILE_REPLACE_EXISTING)
        != 0;
}

} // namespace workingFiles
