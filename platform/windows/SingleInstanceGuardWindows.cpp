#include "platform/SingleInstanceGuard.h"

#include <string>

#include <windows.h>

SingleInstanceGuard::SingleInstanceGuard(const QString &key)
    : m_key(key)
{
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_handle != -1)
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

bool SingleInstanceGuard::anotherCopyRuns()
{
    // A section of one byte, not inheritable: the helpers the client starts do not hold it on.
    const std::wstring name = m_key.toStdWString();
    const HANDLE section
        = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1, name.c_str());
    if (!section)
        return false;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(section);
        return true;
    }
    m_handle = reinterpret_cast<qintptr>(section);
    return false;
}
