#ifndef VESKAR_DATAREPLY_H
#define VESKAR_DATAREPLY_H

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace slotHarness {

// The body of a well-formed reply to `path` whose "data" text is the fuzzer's bytes read as
// UTF-8: every input gets past the envelope to what a window parses inside "data".
QByteArray bodyWithData(const char *path, const uint8_t *data, size_t size);

} // namespace slotHarness

#endif // VESKAR_DATAREPLY_H
