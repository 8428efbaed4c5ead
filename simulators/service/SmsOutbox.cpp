/*
 * Keeps the latest code and token of each account under a mutex and prints each code on its way.
 */
#include "simulators/service/SmsOutbox.h"

#include "simulators/service/ServiceOutput.h"

void SmsOutbox::send(
    const QString &account, const QString &code, const QByteArray &token, int validMinutes)
{
    {
        // Held for the insert alone, so a slow output does not block last().
        std::lock_guard<std::mutex> lock(m_mutex);
        m_last.insert(account, { code, token });
    }
    ServiceOutput::line(QStringLiteral("sms to %1: code %2 (valid %3 minutes)")
                            .arg(account, code)
                            .arg(validMinutes));
}

std::optional<SmsOutbox::Message> SmsOutbox::last(const QString &account) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_last.constFind(account);
    if (it == m_last.cend())
        return std::nullopt;
    // Copied out while the lock is held.
    return *it;
}
