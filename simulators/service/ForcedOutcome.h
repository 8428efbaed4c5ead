#ifndef VESKAR_FORCEDOUTCOME_H
#define VESKAR_FORCEDOUTCOME_H

#include <QString>

#include <atomic>
#include <mutex>
#include <optional>

// What the admin surface asked the next verification request to get: a verdict or a refusal;
// and, while the stall switch is on, how long every verification's answer is held back.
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

    // Holds each verification's answer `seconds` after its work is done (charge and record
    // written), as a service whose replies get lost does; 0 switches the stall off.
    void setStall(int seconds);
    // Called by a verification before its answer to `path` goes out: sleeps while the switch
    // is on, with a line saying so.
    void holdAnswer(const QString &path) const;

private:
    std::mutex m_mutex;
    std::optional<Outcome> m_next;
    std::atomic<int> m_stallSeconds { 0 };
};

#endif // VESKAR_FORCEDOUTCOME_H
