// The envelope every reply slot reads first, with and without the "flag" rule.
#include "service/ReplyEnvelope.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    for (const auto rule : { ReplyEnvelope::Flag::Required, ReplyEnvelope::Flag::NotRequired }) {
        const ReplyEnvelope envelope = ReplyEnvelope::parse(text, rule);
        envelope.number("errCode");
        envelope.string("data");
    }
    return 0;
}
