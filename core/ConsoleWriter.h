#ifndef VESKAR_CONSOLEWRITER_H
#define VESKAR_CONSOLEWRITER_H

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>

// Writes the console lines to standard output on a thread of its own, so a caller never waits
// for whoever reads the output: with nobody reading, a pipe fills and a write blocks. A line
// that finds the queue empty and standard output able to take it at once is written by the
// caller. Lines past
// the queue's bounds are dropped and counted; the next line that fits is preceded by one line
// that says how many ("console lines dropped=N"). At exit the queue is written out for at most
// a second.
class ConsoleWriter
{
public:
    static const int maxQueuedLines = 2000;
    static const qint64 maxQueuedBytes = 4 * 1024 * 1024;

    static ConsoleWriter &instance();

    // `line` ends with its line break; one write each, so lines never interleave.
    void write(QByteArray line);
    // Waits until every line queued so far is written, at most `milliseconds`; false when
    // standard output did not take them in that time.
    bool drain(int milliseconds);

private:
    ConsoleWriter();
    void writeForever();
    static void writeOut(const QByteArray &line);
    QByteArray next();
    void queue(QByteArray line);

    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_written;
    std::deque<QByteArray> m_lines;
    qint64 m_queuedBytes = 0;
    bool m_writing = false;
    quint64 m_dropped = 0;
};

#endif // VESKAR_CONSOLEWRITER_H
