/*
 * Runs checkpoints on one thread, while committed() merely sets a flag and wakes it, so a writer
 * does not wait for the disk.
 */
#include "simulators/service/WalCheckpointer.h"

WalCheckpointer::WalCheckpointer(std::function<void()> checkpoint)
    : m_checkpoint(std::move(checkpoint))
    , m_thread([this] { work(); })
{
}

WalCheckpointer::~WalCheckpointer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void WalCheckpointer::committed(int frames)
{
    if (frames < framesPerCheckpoint)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requested = true;
    }
    m_wake.notify_one();
}

void WalCheckpointer::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_requested || m_stopping; });
        // Stopping comes first: a request still waiting is dropped.
        if (m_stopping)
            return;
        // Cleared before the run, so a commit during the checkpoint asks for another.
        m_requested = false;
        lock.unlock();
        m_checkpoint();
        lock.lock();
    }
}
