#include "platform/SingleInstanceGuard.h"

#include <QCryptographicHash>
#include <QDir>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// "veskar/<key>/<hash of the temporary folder>", bounded whatever the folder's length.
QByteArray abstractName(const QString &key)
{
    const QByteArray folder = QDir::tempPath().toUtf8();
    return "veskar/" + key.toUtf8().left(48) + '/'
        + QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16);
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &key)
    : m_key(key)
{
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

bool SingleInstanceGuard::anotherCopyRuns()
{
    // Not inherited by the helpers the client starts, which would otherwise hold the guard on.
    m_handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_handle < 0)
        return false;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = abstractName(m_key);
    // sun_path[0] stays zero: the name lives in the abstract namespace.
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    if (::bind(m_handle, reinterpret_cast<const sockaddr *>(&address), length) == 0)
        return false;
    const bool taken = errno == EADDRINUSE;
    ::close(m_handle);
    m_handle = -1;
    return taken;
}
