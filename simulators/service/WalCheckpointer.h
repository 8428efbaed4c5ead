#ifndef VESKAR_WALCHECKPOINTER_H
#define VESKAR_WALCHECKPOINTER_H

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Copies the write-ahead log back into the database file on a thread of its own. SQLite does
// it inside the commit that finds the log long, syncing the file to disk while that writer
// holds the write lock, so every verification behind it waits for a busy disk.
class WalCheckpointer
{
public:
    // Frames in the log that ask for a checkpoint: SQLite's own default.
    static constexpr int framesPerCheckpoint = 1000;

    // `checkpoint` runs on the thread, once for any number of requests that came meanwhile.
    explicit WalCheckpointer(std::function<void()> checkpoint);
    // A checkpoint running finishes first.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer &) = delete;
    WalCheckpointer &operator=(const WalCheckpointer &) = delete;

    // Any thread, after a commit that left `frames` frames in the log.
    void committed(int frames);

private:
    void work();

    const std::function<void()> m_checkpoint;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stopping = false;
    std::thread m_thread;
};

#endif // VESKAR_WALCHECKPOINTER_H
