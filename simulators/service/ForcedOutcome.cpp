#include "simulators/service/ForcedOutcome.h"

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
