#ifndef VESKAR_FORCEDOUTCOME_H
#define VESKAR_FORCEDOUTCOME_H

#include <QString>

#include <mutex>
#include <optional>

// What the admin surface asked the next verification request to get: a verdict or a refusal.
class ForcedOutcome
{
public:
    struct Outcome
    {
        enum Kind { Pass, Fail, Error } kind = Pass;
        int errCode = 0;
        QString message;
    };

    void set(const Outcome &outcome);
    // The outcome set for this request, which then applies to no later one.
    std::optional<Outcome> take();

private:
    std::mutex m_mutex;
    std::optional<Outcome> m_next;
};

#endif // VESKAR_FORCEDOUTCOME_H
