/*
 * Keeps the latest requests in a ring in memory and lists them as JSON, oldest first. add() masks
 * the query and the body's start before it stores them, so no secret value that masked()
 * recognises reaches the ring. add(), entries() and clear() share m_entries and m_oldest under one
 * mutex; the masking is done before add() takes it.
 */
#include "simulators/service/RequestLog.h"

#include <QJsonObject>

namespace {

const char *const secretNames[] = { "password=", "token=", "code=" };

bool isSecret(const char *pair, int length)
{
    for (const char *name : secretNames) {
        const int nameLength = int(qstrlen(name));
        if (length >= nameLength && qstrncmp(pair, name, uint(nameLength)) == 0)
            return true;
    }
    return false;
}

} // namespace

QByteArray RequestLog::masked(const QByteArray &form)
{
    QByteArray out;
    out.reserve(form.size());
    int start = 0;
    // The bound includes form.size() so that an empty last pair is visited: "a=1&" keeps its
    // trailing '&'.
    while (start <= form.size()) {
        int end = form.indexOf('&', start);
        if (end < 0)
            end = form.size();
        const char *pair = form.constData() + start;
        if (start > 0)
            out += '&';
        // The name and its '=' stay and only the value goes: "token=abc" becomes "token=***".
        // isSecret matched the '=' too, so indexOf finds it inside this pair.
        if (isSecret(pair, end - start))
            out.append(pair, form.indexOf('=', start) + 1 - start).append("***");
        else
            out.append(pair, end - start);
        start = end + 1;
    }
    return out;
}

void RequestLog::add(const QByteArray &method, const QByteArray &path, const QByteArray &query,
    const QByteArray &bodyStart, int bodySize, int status)
{
    // The caller cuts before masking: a cut inside a secret value still leaves its start masked.
    // The time as a count: local time is worked out when the list is read, not per request.
    Entry entry { method, path, masked(query), masked(bodyStart), bodySize, status,
        QDateTime::currentMSecsSinceEpoch() };
    // Declared after entry, so it is released first and the entry swapped out below is freed
    // without the lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_entries.size() < size_t(maxEntries)) {
        m_entries.push_back(std::move(entry));
        return;
    }
    std::swap(m_entries[m_oldest], entry);
    // Once full, slot 0 is overwritten first and m_oldest becomes 1; after slot 999 it wraps to 0.
    m_oldest = (m_oldest + 1) % m_entries.size();
}

QJsonArray RequestLog::entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonArray list;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries[(m_oldest + i) % m_entries.size()];
        QJsonObject item;
        item["method"] = QString::fromUtf8(entry.method);
        item["path"] = QString::fromUtf8(entry.path);
        // Latin-1 maps each byte to one character, so a body cut inside a UTF-8 sequence is still
        // listed byte for byte.
        item["query"] = QString::fromLatin1(entry.query);
        item["body"] = QString::fromLatin1(entry.body);
        item["bodySize"] = entry.bodySize;
        item["status"] = entry.status;
        item["time"] = QDateTime::fromMSecsSinceEpoch(entry.time).toString(Qt::ISODateWithMs);
        list.append(item);
    }
    return list;
}

void RequestLog::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
    // Refilling starts at slot 0, so an old m_oldest would list the new entries out of order.
    m_oldest = 0;
}
