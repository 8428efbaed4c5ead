#ifndef VESKAR_GROUPCOMMIT_H
#define VESKAR_GROUPCOMMIT_H

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

// Writes that come together share one transaction. A caller's write waits while a transaction
// is under way; the first caller to find none writes everything queued by then in a new one, on
// its own thread, and each caller returns once the transaction that carried its write has
// ended. Every write still runs alone and in order, so what each one reads is what the writes
// before it left; only the commit, a writer at a time, is shared.
class GroupCommit
{
public:
    struct Write
    {
        std::function<void()> apply;
        std::exception_ptr failure; // set by the transaction when this write did not land
        bool ended = false;
    };
    // Applies every write given in one transaction, in order, and sets the failure of each that
    // did not land.
    using Transaction = std::function<void(const std::vector<Write *> &writes)>;

    explicit GroupCommit(Transaction transaction);
    GroupCommit(const GroupCommit &) = delete;
    GroupCommit &operator=(const GroupCommit &) = delete;

    // Returns once `apply` has run and its transaction committed; rethrows what kept it out.
    void write(std::function<void()> apply);

private:
    void writeQueued(std::unique_lock<std::mutex> &lock);

    const Transaction m_transaction;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::vector<Write *> m_queued;
    bool m_writing = false;
};

#endif // VESKAR_GROUPCOMMIT_H
