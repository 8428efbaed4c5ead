#include "core/ConsoleWriter.h"

#include "platform/StandardOutput.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

ConsoleWriter &ConsoleWriter::instance()
{
    // Never destroyed: its thread may be blocked in a write when the process ends.
    static ConsoleWriter *const writer = [] {
        auto *made = new ConsoleWriter;
        std::atexit([] { instance().drain(1000); });
        return made;
    }();
    return *writer;
}

ConsoleWriter::ConsoleWriter()
{
    std::thread([this] { writeForever(); }).detach();
}

void ConsoleWriter::write(QByteArray line)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_lines.size() >= size_t(maxQueuedLines)
            || m_queuedBytes + line.size() > maxQueuedBytes) {
            ++m_dropped;
            return;
        }
        if (m_dropped > 0) {
            queue("console lines dropped=" + QByteArray::number(m_dropped) + '\n');
            m_dropped = 0;
        } else if (m_lines.empty() && !m_writing && standardOutputTakesAtOnce(line.size())) {
            // Nothing to keep in order and nothing to wait for: waking the thread for it would
            // only cost a wakeup, three a second while the card reader polls.
            writeOut(line);
            return;
        }
        queue(std::move(line));
    }
    m_queued.notify_one();
}

bool ConsoleWriter::drain(int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_written.wait_for(lock, std::chrono::milliseconds(milliseconds),
        [this] { return m_lines.empty() && !m_writing; });
}

void ConsoleWriter::queue(QByteArray line)
{
    m_queuedBytes += line.size();
    m_lines.push_back(std::move(line));
}

void ConsoleWriter::writeForever()
{
    for (;;)
        writeOut(next());
}

void ConsoleWriter::writeOut(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// The next line to write, once the previous one is written.
QByteArray ConsoleWriter::next()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_writing = false;
    m_written.notify_all();
    m_queued.wait(lock, [this] { return !m_lines.empty(); });
    QByteArray line = std::move(m_lines.front());
    m_lines.pop_front();
    m_queuedBytes -= line.size();
    m_writing = true;
    return line;
}
