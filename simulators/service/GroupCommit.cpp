/*
 * Callers queue under the mutex; one runs the batch while the others sleep until their own write
 * has ended.
 */
#include "simulators/service/GroupCommit.h"

GroupCommit::GroupCommit(Transaction transaction)
    : m_transaction(std::move(transaction))
{
}

void GroupCommit::write(std::function<void()> apply)
{
    // On this caller's stack while the queue points to it, so write() must not leave before it has
    // ended.
    Write mine;
    mine.apply = std::move(apply);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_queued.push_back(&mine);
    while (!mine.ended) {
        if (m_writing)
            m_ended.wait(lock);
        else
            writeQueued(lock);
    }
    lock.unlock();
    if (mine.failure)
        std::rethrow_exception(mine.failure);
}

void GroupCommit::writeQueued(std::unique_lock<std::mutex> &lock)
{
    m_writing = true;
    std::vector<Write *> writes;
    writes.swap(m_queued);
    // Writes arriving during the transaction can queue for the next one.
    lock.unlock();
    try {
        m_transaction(writes);
    } catch (...) {
        // Nothing of the transaction landed.
        for (Write *write : writes)
            write->failure = std::current_exception();
    }
    lock.lock();
    for (Write *write : writes)
        write->ended = true;
    m_writing = false;
    m_ended.notify_all();
}
