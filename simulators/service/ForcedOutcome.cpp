#include "simulators/service/ForcedOutcome.h"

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
    outcome.swap(m_next);
    return outcome;
}

void ForcedOutcome::setStall(int seconds)
{
    m_stallSeconds = seconds;
}

void ForcedOutcome::holdAnswer() const
{
    const int seconds = m_stallSeconds;
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
}
