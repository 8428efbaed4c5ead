/*
 * Checks which kinds of standard output are said to take a number of bytes without waiting.
 * OutputEnds opens one kind of output, puts it in the place of descriptor 1 just for the question,
 * and puts the real one back before the result is compared. Files and the null device take a large
 * amount, a pipe depends on its free room, and terminals and sockets are refused even one byte.
 */
#include "platform/StandardOutput.h"

#include <QTemporaryFile>
#include <QtTest>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

enum class Output { File, NullDevice, Pipe, FullPipe, Terminal, Socket };

// The kinds of output a console line may go to, each open for the length of one case.
class OutputEnds
{
public:
    explicit OutputEnds(Output kind)
    {
        switch (kind) {
        case Output::File:
            if (!file.open())
                qFatal("no temporary file");
            // A duplicate, because the destructor closes writeEnd while QTemporaryFile closes its
            // own descriptor.
            writeEnd = dup(file.handle());
            break;
        case Output::NullDevice:
            writeEnd = open("/dev/null", O_WRONLY);
            break;
        case Output::Pipe:
        case Output::FullPipe:
            pipeEnds();
            if (kind == Output::FullPipe)
                fillPipe();
            break;
        case Output::Terminal:
            terminalEnds();
            break;
        case Output::Socket: {
            int pair[2] = { -1, -1 };
            if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
                qFatal("no socket pair");
            writeEnd = pair[0];
            otherEnd = pair[1];
            break;
        }
        }
    }
    ~OutputEnds()
    {
        close(writeEnd);
        if (otherEnd >= 0)
            close(otherEnd);
    }

    // The answer with standard output on the writing end, restored before the test goes on.
    bool takesAtOnce(qint64 bytes) const
    {
        // Text still buffered belongs to the real output; flushed later, it could land in the file
        // or pipe under test.
        std::fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        dup2(writeEnd, STDOUT_FILENO);
        // The answer is kept in a variable so that nothing is printed until descriptor 1 is the
        // real output again.
        const bool takes = standardOutputTakesAtOnce(bytes);
        dup2(saved, STDOUT_FILENO);
        close(saved);
        return takes;
    }

private:
    void pipeEnds()
    {
        int ends[2] = { -1, -1 };
        if (pipe(ends) != 0)
            qFatal("no pipe");
        otherEnd = ends[0];
        writeEnd = ends[1];
    }
    // Pages until the kernel refuses one more: no page of the pipe is left free.
    void fillPipe()
    {
        // Without this flag the write that finds the pipe full would block for good, as nobody
        // reads the other end.
        fcntl(writeEnd, F_SETFL, O_NONBLOCK);
        const QByteArray page(PIPE_BUF, 'x');
        while (write(writeEnd, page.constData(), size_t(page.size())) > 0) { }
        // Back to blocking mode, so the full pipe is judged by its room and not by a flag left
        // from filling it.
        fcntl(writeEnd, F_SETFL, 0);
    }
    void terminalEnds()
    {
        // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test. This
        // end stays open as otherEnd, and the side opened by name below is the one written to.
        otherEnd = posix_openpt(O_RDWR | O_NOCTTY);
        if (otherEnd < 0 || grantpt(otherEnd) != 0 || unlockpt(otherEnd) != 0)
            qFatal("no terminal");
        writeEnd = open(ptsname(otherEnd), O_WRONLY | O_NOCTTY);
    }

    QTemporaryFile file;
    int writeEnd = -1;
    int otherEnd = -1; // what reads, unread in every case
};

} // namespace

// Lets the enum travel through a QTest column and QFETCH.
Q_DECLARE_METATYPE(Output)

class TestStandardOutput : public QObject
{
    Q_OBJECT

private slots:
    void takesAtOnce_data();
    void takesAtOnce();
};

void TestStandardOutput::takesAtOnce_data()
{
    QTest::addColumn<Output>("output");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("takes");
    QTest::newRow("file") << Output::File << qint64(100000) << true;
    QTest::newRow("null device") << Output::NullDevice << qint64(100000) << true;
    QTest::newRow("pipe with room, a line") << Output::Pipe << qint64(80) << true;
    // PIPE_BUF is the largest write a pipe takes whole, so this row and the next sit on the two
    // sides of the limit.
    QTest::newRow("pipe with room, its atomic size") << Output::Pipe << qint64(PIPE_BUF) << true;
    // More than one page may wait for the reader after the first.
    QTest::newRow("pipe with room, more than its atomic size")
        << Output::Pipe << qint64(PIPE_BUF + 1) << false;
    QTest::newRow("full pipe") << Output::FullPipe << qint64(1) << false;
    QTest::newRow("terminal") << Output::Terminal << qint64(1) << false;
    QTest::newRow("socket") << Output::Socket << qint64(1) << false;
}

void TestStandardOutput::takesAtOnce()
{
    QFETCH(Output, output);
    QFETCH(qint64, bytes);
    QFETCH(bool, takes);
    const OutputEnds ends(output);
    QCOMPARE(ends.takesAtOnce(bytes), takes);
}

QTEST_GUILESS_MAIN(TestStandardOutput)
#include "tst_standardoutput.moc"
