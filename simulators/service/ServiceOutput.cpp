#include "simulators/service/ServiceOutput.h"

#include <QByteArray>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace {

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
            const QByteArray line = next();
            // One write per line so lines of different threads never interleave.
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
            std::fflush(stdout);
        }
    }

    QByteArray next()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_lines.empty() || m_dropped > 0; });
        // The count of dropped lines follows the lines queued before them.
        if (m_lines.empty()) {
            const QByteArray notice
                = "(" + QByteArray::number(m_dropped) + " lines dropped: output not read)\n";
            m_dropped = 0;
            return notice;
        }
        QByteArray line = std::move(m_lines.front());
        m_lines.pop_front();
        return line;
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<QByteArray> m_lines;
    quint64 m_dropped = 0;
};

} // namespace

void ServiceOutput::line(const QString &text)
{
    // Never destroyed: its thread may be blocked in a write when the process ends.
    static OutputQueue *const queue = new OutputQueue;
    queue->push(text.toUtf8() + '\n');
}
