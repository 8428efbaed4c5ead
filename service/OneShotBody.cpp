/*
 * Hands its bytes out front to back; position only grows, so nothing is given twice.
 */
#include "service/OneShotBody.h"

#include <cstring>

OneShotBody::OneShotBody(const QByteArray &bytes, QObject *parent)
    : QIODevice(parent)
    , bytes(bytes)
{
    open(QIODevice::ReadOnly);
}

qint64 OneShotBody::bytesAvailable() const
{
    return bytes.size() - position + QIODevice::bytesAvailable();
}

qint64 OneShotBody::readData(char *data, qint64 maxSize)
{
    const qint64 count = qMin(maxSize, bytes.size() - position);
    // -1 tells QIODevice that the end is reached, 0 that a read of no bytes got none.
    if (count <= 0)
        return position >= bytes.size() ? -1 : 0;
    std::memcpy(data, bytes.constData() + position, size_t(count));
    position += count;
    return count;
}

qint64 OneShotBody::writeData(const char *, qint64)
{
    return -1;
}
