/*
 * Supplies image bytes, from the module's embedded resource or from a file, and encodes bytes as
 * wrapped Base64 text. A missing resource shows up as an empty string, which fileBytes turns into
 * a failure.
 */
#include "ControlImage.h"

#include "LiveControlModule.h"
#include "LiveControlResources.h"

namespace controlImage {

std::string sampleFace()
{
    const HINSTANCE module = liveControlModule::instance();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(LIVECONTROL_SAMPLE_FACE), RT_RCDATA);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void *data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return std::string();
    // Copies the bytes out, as the resource memory belongs to the module and is not freed here.
    return std::string(static_cast<const char *>(data), SizeofResource(module, found));
}

bool fileBytes(const std::wstring &path, std::string *bytes)
{
    if (path.empty()) {
        *bytes = sampleFace();
        return !bytes->empty();
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bytes->clear();
    char buffer[65536];
    DWORD got = 0;
    bool ok = true;
    // At the end of the file ReadFile succeeds with zero bytes, leaving ok true; an error leaves
    // it false, and bytes then holds only what was read before.
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr)) && got > 0)
        bytes->append(buffer, got);
    CloseHandle(file);
    return ok;
}

std::wstring wrappedBase64(const std::string &bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::wstring text;
    size_t lineLength = 0;
    auto put = [&](wchar_t c) {
        text += c;
        if (++lineLength == 76) {
            text += L"\r\n";
            lineLength = 0;
        }
    };
    for (size_t at = 0; at < bytes.size(); at += 3) {
        const size_t left = bytes.size() - at;
        // Three bytes form 24 bits, cut into four digits. The single byte 0x4D gives 0x4D0000, so
        // digits 19 and 16 and two pads: TQ==.
        unsigned group = static_cast<unsigned char>(bytes[at]) << 16;
        if (left > 1)
            group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
        if (left > 2)
            group |= static_cast<unsigned char>(bytes[at + 2]);
        put(digits[(group >> 18) & 63]);
        put(digits[(group >> 12) & 63]);
        put(left > 1 ? digits[(group >> 6) & 63] : L'=');
        put(left > 2 ? digits[group & 63] : L'=');
    }
    // Ends a partial last line only. 57 bytes fill exactly 76 characters, whose line end put has
    // already added; empty input stays empty.
    if (lineLength > 0)
        text += L"\r\n";
    return text;
}

} // namespace controlImage
