#include "simulators/service/RequestLog.h"

#include <QJsonObject>
#include <QRegularExpression>

QByteArray RequestLog::masked(const QByteArray &form)
{
    static const QRegularExpression secret("(^|&)(password|token|code)=[^&]*");
    return QString::fromLatin1(form).replace(secret, "\\1\\2=***").toLatin1();
}

void RequestLog::add(const QString &method, const QString &path, const QByteArray &query,
    const QByteArray &bodyStart, int bodySize, int status)
{
    // The caller cuts before masking: a cut inside a secret value still leaves its start masked.
    Entry entry { method, path, masked(query), masked(bodyStart), bodySize, status,
        QDateTime::currentDateTime() };
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back(std::move(entry));
    if (m_entries.size() > size_t(maxEntries))
        m_entries.pop_front();
}

QJsonArray RequestLog::entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonArray list;
    for (const Entry &entry : m_entries) {
        QJsonObject item;
        item["method"] = entry.method;
        item["path"] = entry.path;
        item["query"] = QString::fromLatin1(entry.query);
        item["body"] = QString::fromLatin1(entry.body);
        item["bodySize"] = entry.bodySize;
        item["status"] = entry.status;
        item["time"] = entry.time.toString(Qt::ISODateWithMs);
        list.append(item);
    }
    return list;
}

void RequestLog::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}
