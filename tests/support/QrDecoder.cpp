#include "tests/support/QrDecoder.h"

#include <QPainter>

#include <zbar.h>

QByteArray decodeQr(const QImage &image)
{
    const int margin = 40;
    QImage framed(
        image.width() + 2 * margin, image.height() + 2 * margin, QImage::Format_Grayscale8);
    framed.fill(Qt::white);
    {
        QPainter painter(&framed);
        painter.drawImage(margin, margin, image);
    }
    // zbar reads a tightly packed buffer; a Grayscale8 line is padded to 4 bytes.
    QByteArray gray;
    for (int y = 0; y < framed.height(); ++y)
        gray.append(reinterpret_cast<const char *>(framed.constScanLine(y)), framed.width());

    zbar::zbar_image_scanner_t *scanner = zbar::zbar_image_scanner_create();
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    // The symbol's bytes as they are: zbar otherwise guesses a character set, and takes some
    // short UTF-8 texts for Shift JIS.
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
    zbar::zbar_image_t *zimage = zbar::zbar_image_create();
    zbar::zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(zimage, unsigned(framed.width()), unsigned(framed.height()));
    zbar::zbar_image_set_data(zimage, gray.constData(), unsigned(gray.size()), nullptr);

    QByteArray result;
    if (zbar::zbar_scan_image(scanner, zimage) == 1) {
        const zbar::zbar_symbol_t *symbol = zbar::zbar_image_first_symbol(zimage);
        result = QByteArray(
            zbar::zbar_symbol_get_data(symbol), int(zbar::zbar_symbol_get_data_length(symbol)));
    }
    zbar::zbar_image_destroy(zimage);
    zbar::zbar_image_scanner_destroy(scanner);
    return result;
}
