/*
 * Carries out the data work of one verification with only the standard library and libjpeg. The
 * card picture is read from photo.bmp, the live picture is decoded from its base64 text, a scaled
 * JPEG of each is written to the working directory, and the form body is returned. Pictures pass
 * between the steps as plain RGB buffers, where a width of 0 means there is no picture; in that
 * case the result is an empty string.
 */
#include "tests/capture/bench/PlainFloor.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

// jpeglib.h needs the standard types declared first.
#include <jpeglib.h>

namespace {

// The rows have no padding, so pixel (x, y) starts at (y * width + x) * 3.
struct Rgb
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels; // rows top down, three bytes a pixel
};

// Starts at the last byte, which is the highest: 80 02 (hex) gives 2, then 2 << 8 | 0x80 = 640.
// The caller makes sure the bytes exist; four is the most that fit.
unsigned readLittle(const unsigned char *at, int bytes)
{
    unsigned value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

// A 24-bit uncompressed BMP, as the reader library leaves photo.bmp.
Rgb readBmp(const char *path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes(
        (std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Rgb picture;
    // 54 bytes are the file header (14) and the info header (40). The size is tested first, so the
    // later reads stay inside the buffer; a file that could not be opened is empty and ends here
    // too.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || readLittle(&bytes[28], 2) != 24
        || readLittle(&bytes[30], 4) != 0)
        return picture;
    const unsigned offset = readLittle(&bytes[10], 4);
    const int width = int(readLittle(&bytes[18], 4));
    const int height = int(readLittle(&bytes[22], 4)); // bottom-up
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes (15 +
    // 3) / 4 * 4 = 16.
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    // A negative height would mean rows stored top down, which are not accepted. The sum makes
    // sure the last row lies within the file.
    if (width <= 0 || height <= 0 || offset + stride * size_t(height) > bytes.size())
        return picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        // The last stored row is the top of the picture, so y = 0 reads row height - 1.
        const unsigned char *row = &bytes[offset + stride * size_t(height - 1 - y)];
        unsigned char *out = &picture.pixels[size_t(y) * size_t(width) * 3];
        for (int x = 0; x < width; ++x) { // BGR to RGB
            out[3 * x] = row[3 * x + 2];
            out[3 * x + 1] = row[3 * x + 1];
            out[3 * x + 2] = row[3 * x];
        }
    }
    return picture;
}

// Nearest neighbour into the largest size of the picture's shape inside the box.
Rgb fitted(const Rgb &picture, int boxWidth, int boxHeight)
{
    Rgb out;
    if (picture.width == 0)
        return out;
    // Compares the two scales by cross-multiplying, without fractions. For 640x480 in a 200x200
    // box, 96000 <= 128000, so the width fills the box and the height becomes 200 * 480 / 640 =
    // 150.
    if (long(boxWidth) * picture.height <= long(boxHeight) * picture.width) {
        out.width = boxWidth;
        // A very flat picture would round down to no rows at all; one is kept.
        out.height = std::max(1, int(long(boxWidth) * picture.height / picture.width));
    } else {
        out.height = boxHeight;
        out.width = std::max(1, int(long(boxHeight) * picture.width / picture.height));
    }
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 3);
    for (int y = 0; y < out.height; ++y) {
        // Rounding down keeps the source row in range: from 480 rows to 150, y = 149 reads row
        // 476.
        const int sy = y * picture.height / out.height;
        for (int x = 0; x < out.width; ++x) {
            const int sx = x * picture.width / out.width;
            std::memcpy(&out.pixels[(size_t(y) * size_t(out.width) + size_t(x)) * 3],
                &picture.pixels[(size_t(sy) * size_t(picture.width) + size_t(sx)) * 3], 3);
        }
    }
    return out;
}

std::string jpegOf(const Rgb &picture)
{
    jpeg_compress_struct compressor;
    jpeg_error_mgr errors;
    // The standard handler ends the process on a fatal error, so there is no error return; callers
    // check for an empty picture beforehand.
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, libjpeg allocates the memory itself and enlarges it as
    // needed. Both variables are final only after jpeg_finish_compress(), and the buffer must be
    // released with free().
    jpeg_mem_dest(&compressor, &buffer, &size);
    compressor.image_width = JDIMENSION(picture.width);
    compressor.image_height = JDIMENSION(picture.height);
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    // Depends on the input colour space set above, and has to come before the quality, which it
    // would otherwise reset.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 75, TRUE); // Qt's default
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < compressor.image_height) {
        // The library's row type is not const, but compressing only reads the pixels.
        JSAMPROW row = const_cast<unsigned char *>(
            &picture.pixels[size_t(compressor.next_scanline) * size_t(picture.width) * 3]);
        // Advances next_scanline, which is what ends the loop.
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    std::string jpeg(reinterpret_cast<char *>(buffer), size);
    std::free(buffer);
    return jpeg;
}

Rgb fromJpeg(const std::string &jpeg)
{
    jpeg_decompress_struct decompressor;
    jpeg_error_mgr errors;
    decompressor.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompressor);
    // The source is not copied, so the string has to live until decompression ends.
    jpeg_mem_src(&decompressor, reinterpret_cast<const unsigned char *>(jpeg.data()),
        static_cast<unsigned long>(jpeg.size()));
    Rgb picture;
    if (jpeg_read_header(&decompressor, TRUE) == JPEG_HEADER_OK) {
        // Set after the header, because reading it fills in the default output colour space, and
        // before the start, which fixes it.
        decompressor.out_color_space = JCS_RGB;
        jpeg_start_decompress(&decompressor);
        // The output size is read after the start call, which computes it.
        picture.width = int(decompressor.output_width);
        picture.height = int(decompressor.output_height);
        picture.pixels.resize(size_t(picture.width) * size_t(picture.height) * 3);
        while (decompressor.output_scanline < decompressor.output_height) {
            JSAMPROW row
                = &picture.pixels[size_t(decompressor.output_scanline) * size_t(picture.width) * 3];
            jpeg_read_scanlines(&decompressor, &row, 1);
        }
        jpeg_finish_decompress(&decompressor);
    }
    jpeg_destroy_decompress(&decompressor);
    return picture;
}

const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::string &bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to uint8_t keep bytes from 0x80 up from being sign-extended over the other
        // bits.
        const unsigned v = unsigned(uint8_t(bytes[i])) << 16 | unsigned(uint8_t(bytes[i + 1])) << 8
            | uint8_t(bytes[i + 2]);
        text += alphabet[v >> 18];
        text += alphabet[(v >> 12) & 63];
        text += alphabet[(v >> 6) & 63];
        text += alphabet[v & 63];
    }
    // One or two bytes are left over. One gives two characters and two signs, "M" to "TQ=="; two
    // give three and one, "Ma" to "TWE=".
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned v
            = unsigned(uint8_t(bytes[i])) << 16 | (two ? unsigned(uint8_t(bytes[i + 1])) << 8 : 0);
        text += alphabet[v >> 18];
        text += alphabet[(v >> 12) & 63];
        text += two ? alphabet[(v >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::string fromBase64(const std::string &text)
{
    // Built once, on the first call; -1 marks characters outside the alphabet.
    static const std::vector<int> values = [] {
        std::vector<int> table(256, -1);
        for (int i = 0; i < 64; ++i)
            table[uint8_t(alphabet[i])] = i;
        return table;
    }();
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const int value = values[uint8_t(c)];
        // Skips line breaks and the closing '=' signs alike.
        if (value < 0)
            continue;
        // Old bits are shifted out at the top, which does no harm since only the lowest 12 at most
        // are still needed. For "TW": 19 << 6 | 22 = 1238, and 1238 >> 4 = 77 is "M", with 4 bits
        // left over.
        buffer = buffer << 6 | unsigned(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += char((buffer >> bits) & 0xff);
        }
    }
    // Leftover bits that do not fill a byte are dropped.
    return bytes;
}

// As a form value: letters, digits and "-._~" stay, every other byte is %XX.
void appendPercentEncoded(std::string &body, const std::string &value)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : value) {
        // Unsigned, so that the shift below gives an index from 0 to 15; '+' (0x2B) becomes "%2B".
        const auto byte = uint8_t(c);
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~';
        if (kept) {
            body += c;
        } else {
            body += '%';
            body += hex[byte >> 4];
            body += hex[byte & 15];
        }
    }
}

// Written beside its name and renamed over it, as the client replaces its photo files (a link
// planted there must be replaced, not followed): the same file work on both sides.
bool writeFile(const char *path, const std::string &bytes)
{
    const std::string beside = std::string(path) + ".new";
    std::FILE *file = std::fopen(beside.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose() comes first so that the file is closed even after a short write, and because
    // buffered data may fail only then. The rename happens only if everything was written, so the
    // old file stays until the new one is complete.
    return std::fclose(file) == 0 && written && std::rename(beside.c_str(), path) == 0;
}

} // namespace

std::string plainVerificationSteps(const PlainVerification &input)
{
    const Rgb card = readBmp("photo.bmp");
    if (card.width == 0)
        return {};
    writeFile("zp1.jpg", jpegOf(fitted(card, input.labelWidth, input.labelHeight)));
    // The upload carries the card at full size; the scaled copy goes only to the file.
    const std::string cardBase64 = base64(jpegOf(card));
    const Rgb live = fromJpeg(fromBase64(input.liveBase64));
    if (live.width == 0)
        return {};
    writeFile("zp2.jpg", jpegOf(fitted(live, input.labelWidth, input.labelHeight)));

    std::string body;
    body.reserve(cardBase64.size() + input.liveBase64.size() + 256);
    const auto pair = [&](const char *key, const std::string &value) {
        body += key;
        appendPercentEncoded(body, value);
    };
    pair("&name=", input.name);
    pair("&id=", input.idNumber);
    pair("&zp1=", cardBase64);
    // The live text is sent as it was received, not encoded again, so line breaks in it appear as
    // "%0D%0A".
    pair("&zp2=", input.liveBase64);
    pair("&token=", input.token);
    body += "&machine=" + input.machine;
    return body;
}
