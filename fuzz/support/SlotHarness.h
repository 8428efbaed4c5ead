#ifndef VESKAR_SLOTHARNESS_H
#define VESKAR_SLOTHARNESS_H

#include <QByteArray>
#include <QObject>

#include <cstddef>
#include <cstdint>

class QNetworkReply;

// What the reply-slot fuzzers share: a widget application off screen with the service out of
// reach and a temporary working and configuration folder, finished replies that carry the
// fuzzer's bytes, and an operator who closes every message box a reply opens.
namespace slotHarness {

// Once, before the first window; later calls do nothing.
void start();
// A finished reply whose body is `body`, as a window's manager would hand it to its slot.
QNetworkReply *replyWith(const QByteArray &body);
// Runs what the slot left for later: calls queued to `window`, and the reply's deletion.
void settle(QObject &window);

// Hands `window`'s reply slot a reply of `body`, then settles.
template <typename Window> void feed(Window &window, const QByteArray &body)
{
    window.oneProcessFinished(replyWith(body));
    settle(window);
}

// Hands `window`'s reply slot a reply of the fuzzer's bytes, then settles.
template <typename Window> void feed(Window &window, const uint8_t *data, size_t size)
{
    feed(window, QByteArray(reinterpret_cast<const char *>(data), int(size)));
}

} // namespace slotHarness

#endif // VESKAR_SLOTHARNESS_H
