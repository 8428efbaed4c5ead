#include "platform/CommandCapture.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <cstring>

namespace {

constexpr int captureLimit = 10000;
constexpr int captureTimeoutMs = 5000;

// Everything the command writes until it ends, the time is up or the limit is reached. A
// single early read could return part of the output, and with it a different identifier.
QByteArray readUntilEnd(QProcess &process)
{
    const QDeadlineTimer deadline(captureTimeoutMs);
    QByteArray captured;
    while (captured.size() < captureLimit) {
        if (process.bytesAvailable() == 0
            && !process.waitForReadyRead(int(deadline.remainingTime()))) {
            // Ended (or the time is up): take what arrived with the end.
            captured += process.read(captureLimit - captured.size());
            break;
        }
        captured += process.read(captureLimit - captured.size());
    }
    return captured;
}

bool isLayout(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

} // namespace

bool runCommandCapture(char *out, const QStringList &command, const char *marker, int skip)
{
    if (command.isEmpty())
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(command.first(), command.mid(1), QIODevice::ReadOnly);
    if (!process.waitForStarted(captureTimeoutMs))
        return false;
    const QByteArray captured = readUntilEnd(process);
    if (process.state() != QProcess::NotRunning) {
        // A command still writing after the limit or the time-out is not left behind.
        process.kill();
        process.waitForFinished(1000);
    }
    return extractAfterMarker(captured, marker, skip, out, identifierBufferSize);
}

bool extractAfterMarker(
    const QByteArray &captured, const char *marker, int skip, char *out, int outSize)
{
    const int position = captured.indexOf(marker);
    if (position < 0)
        return false;
    QByteArray text;
    for (int i = position + skip; i < captured.size(); ++i) {
        if (!isLayout(captured.at(i)))
            text.append(captured.at(i));
    }
    if (text.size() > outSize - 1)
        return false;
    std::memcpy(out, text.constData(), size_t(text.size()));
    return true;
}
