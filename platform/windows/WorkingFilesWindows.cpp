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

} // namespace

Opened openForAppendNoLink(QFile &file)
{
    // The reparse point itself is opened, not what it points at, so a link is seen and refused.
    const HANDLE handle
        = CreateFileW(nativePath(file.fileName()).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return Opened::Failed;
    BY_HANDLE_FILE_INFORMATION information {};
    const bool known = GetFileInformationByHandle(handle, &information);
    if (!known || (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        CloseHandle(handle);
        return known ? Opened::RefusedLink : Opened::Failed;
    }
    const int descriptor
        = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_APPEND | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return Opened::Failed;
    }
    if (!file.open(
            descriptor, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        _close(descriptor);
        return Opened::Failed;
    }
    return Opened::Yes;
}

bool replace(const QString &from, const QString &to)
{
    // The move works on the names: a link named `to` is replaced, its target left alone.
    return MoveFileExW(nativePath(from).c_str(), nativePath(to).c_str(), MOVEFILE_REPLACE_EXISTING)
        != 0;
}

} // namespace workingFiles
