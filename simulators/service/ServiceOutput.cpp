#include "simulators/service/ServiceOutput.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace {

const std::chrono::milliseconds gatherTime(5);

class OutputQueue
{
public:
    OutputQueue()
    {
        std::thread([this] { writeForever(); }).detach();
    }

    void push(QByteArray line)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_lines.size() >= size_t(ServiceOutput::maxQueuedLines)) {
                ++m_dropped;
                return;
            }
            m_lines.push_back(std::move(line));
        }
        m_ready.notify_one();
    }

private:
    void writeForever()
    {
        for (;;) {
            const QByteArray lines = next();
            // Whole lines in one write, so lines of different threads never interleave.
            std::fwrite(lines.constData(), 1, size_t(lines.size()), stdout);
            std::fflush(stdout);
            // Under load, lines come in thousands a second: gather them for a moment rather
            // than wake for each. An idle service waits in next() without waking.
            std::this_thread::sleep_for(gatherTime);
        }
    }

    // The lines queued so far, and the count of lines dropped after them.
    QByteArray next()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_lines.empty() || m_dropped > 0; });
        QByteArray lines;
        for (const QByteArray &line : m_lines)
            lines += line;
        m_lines.clear();
        if (m_dropped > 0) {
            lines += "(" + QByteArray::number(m_dropped) + " lines dropped: output not read)\n";
            m_dropped = 0;
        }
        return lines;
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<QByteArray> m_lines;
    quint64 m_dropped = 0;
};

} // namespace

void ServiceOutput::line(const QString &text)
{
    line(text.toUtf8());
}

void ServiceOutput::line(const QByteArray &utf8)
{
    // Never destroyed: its thread may be blocked in a write when the process ends.
    static OutputQueue *const queue = new OutputQueue;
    queue->push(utf8 + '\n');
}
