/*
 * Keeps at most one pending outcome under a mutex, a later set() replacing it, and the stall
 * length in an atomic of its own.
 */
#include "simulators/service/ForcedOutcome.h"

#include "simulators/service/ServiceOutput.h"

#include <chrono>
#include <thread>

void ForcedOutcome::set(const Outcome &outcome)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_next = outcome;
}

std::optional<ForcedOutcome::Outcome> ForcedOutcome::take()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::optional<Outcome> outcome;
    // Read and cleared under one lock, so two concurrent requests cannot both get it.
    outcome.swap(m_next);
    return outcome;
}

void ForcedOutcome::setStall(int seconds)
{
    m_stallSeconds = seconds;
}

void ForcedOutcome::holdAnswer(const QString &path) const
{
    const int seconds = m_stallSeconds;
    if (seconds <= 0)
        return;
    ServiceOutput::line(
        QStringLiteral("stall: holding the answer to %1 for %2 s").arg(path).arg(seconds));
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
}
