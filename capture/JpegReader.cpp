#include "capture/JpegReader.h"

#ifdef VESKAR_WITH_LIBJPEG

#include "service/PictureLoader.h"

#include <csetjmp>
#include <cstdio>

// jpeglib.h needs the standard types declared first.
#include <jpeglib.h>

namespace {

struct ErrorJump
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorJump *>(info->err)->jump, 1);
}

// A warning (damaged data that libjpeg decodes on) leaves the file to Qt's reader, which
// reports it and decodes it its own way.
void leaveOnWarning(j_common_ptr info, int level)
{
    if (level < 0)
        leave(info);
}

// Whether Qt's reader would take more from the file than the pixels and JFIF's resolution: a
// comment (text), an Exif block (orientation), a colour profile, an Adobe block (colours).
bool hasOtherMarkers(const jpeg_decompress_struct &info)
{
    return info.marker_list != nullptr;
}

// Dots per metre as Qt's reader computes them from the JFIF density.
void setResolution(QImage &image, const jpeg_decompress_struct &info)
{
    if (info.density_unit == 1) { // per inch
        image.setDotsPerMeterX(int(100. * info.X_density / 2.54));
        image.setDotsPerMeterY(int(100. * info.Y_density / 2.54));
    } else if (info.density_unit == 2) { // per centimetre
        image.setDotsPerMeterX(int(100. * info.X_density));
        image.setDotsPerMeterY(int(100. * info.Y_density));
    }
}

// Decodes into `image`; false when the file is not one this reader takes. A libjpeg error jumps
// out of here, so nothing with a destructor may live in this frame.
bool decode(jpeg_decompress_struct &info, const QByteArray &bytes, QImage &image)
{
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
        static_cast<unsigned long>(bytes.size()));
    // Kept (their first bytes are enough) only to be seen; JFIF's is read as usual.
    jpeg_save_markers(&info, JPEG_COM, 16);
    for (int app = 1; app < 16; ++app)
        jpeg_save_markers(&info, JPEG_APP0 + app, 16);
    // The size is checked again as libjpeg read it, should it read another header than the
    // caller's walk.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || hasOtherMarkers(info)
        || info.jpeg_color_space != JCS_YCbCr || info.image_width > PictureLoader::maxSide
        || info.image_height > PictureLoader::maxSide)
        return false;
    // QImage::Format_RGB32 holds blue, green, red and 0xff in memory order.
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (image.isNull())
        return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    setResolution(image, info);
    return true;
}

} // namespace

namespace jpegReader {

QImage read(const QByteArray &bytes)
{
    if (!bytes.startsWith("\xFF\xD8"))
        return QImage();
    jpeg_decompress_struct info {};
    ErrorJump error {};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = leave;
    error.manager.emit_message = leaveOnWarning;
    jpeg_create_decompress(&info);
    // Made before the jump's target, so a jump back skips no destructor; its address is taken,
    // so it stays in memory across the jump.
    QImage image;
    volatile bool taken = false;
    if (setjmp(error.jump) == 0)
        taken = decode(info, bytes, image);
    jpeg_destroy_decompress(&info);
    if (!taken)
        return QImage();
    return image;
}

} // namespace jpegReader

#else

namespace jpegReader {

QImage read(const QByteArray &)
{
    return QImage(); // no libjpeg in this build: Qt reads every JPEG
}

} // namespace jpegReader

#endif
