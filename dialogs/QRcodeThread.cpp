#include "dialogs/QRcodeThread.h"

#include "core/ConsoleLine.h"

#include <QPainter>
#include <QRectF>
#include <QVector>

#include <qrencode.h>

#include <climits>
#include <memory>

namespace {

// Version 1 is never used: the library picks the smallest version from 2 up that holds the text.
constexpr int minimumVersion = 2;
constexpr int caseSensitive = 1;

struct QRcodeDeleter
{
    void operator()(QRcode *code) const { QRcode_free(code); }
};
using QRcodePtr = std::unique_ptr<QRcode, QRcodeDeleter>;

QRcodePtr encode(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return QRcodePtr(QRcode_encodeString(
        bytes.constData(), minimumVersion, QR_ECLEVEL_Q, QR_MODE_8, caseSensitive));
}

// Fills the whole picture with the symbol, no quiet zone. Module sizes stay unrounded, so a
// module is not square when the picture is not.
QImage paint(const QRcode &code, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    const int n = qMax(code.width, 1);
    const double sx = double(width) / n;
    const double sy = double(height) / n;

    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(0, 0, width, height);
    painter.setBrush(Qt::black);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (code.data[y * n + x] & 1)
                painter.drawRects(QVector<QRectF> { QRectF(x * sx, y * sy, sx, sy) });
        }
    }
    return image;
}

} // namespace

QRcodeThread::QRcodeThread(QString text, int width, int height)
    : QThread(nullptr)
    , text(std::move(text))
    , width(width)
    , height(height)
{
}

QRcodeThread::~QRcodeThread()
{
    wait(ULONG_MAX);
    consoleLine("qrcode thread finish");
}

void QRcodeThread::run()
{
    if (text.isEmpty())
        return;
    const QRcodePtr code = encode(text);
    // No symbol (a text beyond version 40 at level Q, or no memory): one line and no picture,
    // so the receiver keeps what it shows.
    if (!code) {
        consoleLine("qrcode encode failed, bytes=", qint64(text.toUtf8().size()));
        return;
    }
    consoleLine(
        "temp_width=", QByteArray::number(width) + ";temp_height=" + QByteArray::number(height));
    emit SetQrImage(paint(*code, width, height));
}
