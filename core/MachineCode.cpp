#include "core/MachineCode.h"

#include "core/Md5Hex.h"
#include "platform/CommandCapture.h"
#include "platform/HardwareCommands.h"

#include <cstring>
#include <future>
#include <string_view>

namespace {

constexpr int messageBufferSize = 780;
constexpr size_t saltLength = 27;

bool capture(char *buffer, const HardwareCommand &command)
{
    std::memset(buffer, 0, identifierBufferSize);
    return readHardwareIdentifier(buffer, command);
}

// The salt never lies in the program as one piece; changing it changes every machine code.
constexpr std::string_view saltPieces[]
    = { "Vk7", "r#Q2", "m9", "Lx!", "Ne4", "t$Ba", "r8", "Zc+", "W1p" };

constexpr size_t saltSize()
{
    size_t size = 0;
    for (std::string_view piece : saltPieces)
        size += piece.size();
    return size;
}
static_assert(saltSize() == saltLength, "the salt is 27 characters");

void appendSalt(char *message)
{
    for (std::string_view piece : saltPieces)
        std::strncat(message, piece.data(), piece.size());
}

} // namespace

bool computeMachineCode(char *out)
{
    // The two commands take a while each (wmic, or WMI behind it, up to a second under Wine):
    // they run side by side.
    char processor[identifierBufferSize];
    std::future<bool> processorTaken
        = std::async(std::launch::async, capture, processor, processorIdCommand());
    char uuid[identifierBufferSize];
    const bool uuidTaken = capture(uuid, systemUuidCommand());
    if (!processorTaken.get() || !uuidTaken || uuid[0] == '\0')
        return false;

    char message[messageBufferSize] = {};
    std::strcat(message, uuid);
    std::strcat(message, processor);
    if (processor[0] == '\0')
        return false;
    appendSalt(message);

    const QByteArray code = md5Hex(QByteArray(message));
    std::memcpy(out, code.constData(), size_t(code.size()) + 1);
    return true;
}
