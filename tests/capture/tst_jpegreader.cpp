#include "capture/JpegReader.h"
#include "service/PictureLoader.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QtTest>

// The verification's own JPEG reader gives what Qt's reader gives, or nothing, so Qt reads.
class TestJpegReader : public QObject
{
    Q_OBJECT

private slots:
    void sameAsQt_data();
    void sameAsQt();
    void leavesToQt_data();
    void leavesToQt();
};

namespace {

// A frame with detail in every block, so the decoders' rounding and upsampling show.
QImage frame()
{
    QImage image(203, 157, QImage::Format_RGB32); // odd sizes: partial blocks at the edges
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 5 % 256, y * 3 % 256, (x * y) % 256));
    return image;
}

// `image` as Qt writes it, at Qt's default quality unless told otherwise.
QByteArray written(const QImage &image, bool progressive = false, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `jpeg` with a comment marker after its start, which Qt's reader turns into the image's text.
QByteArray withComment(const QByteArray &jpeg)
{
    const QByteArray comment = "camera 2";
    const int length = comment.size() + 2;
    return jpeg.left(2) + "\xFF\xFE" + char(length >> 8) + char(length & 0xff) + comment
        + jpeg.mid(2);
}

QImage withResolution(QImage image, int dotsPerMeter)
{
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter + 1000);
    return image;
}

} // namespace

void TestJpegReader::sameAsQt_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("jpeg");
    QTest::newRow("camera frame") << written(frame());
    QTest::newRow("progressive") << written(frame(), true);
    QTest::newRow("quality 95") << written(frame(), false, 95);
    QTest::newRow("resolution") << written(withResolution(frame(), 11811));
    QTest::newRow("sample face") << fileBytes(QStringLiteral(":/samples/face.jpg"));
    // clang-format on
}

void TestJpegReader::sameAsQt()
{
    QFETCH(QByteArray, jpeg);
    const QImage qt = QImage::fromData(jpeg);
    QVERIFY(!qt.isNull());
    const QImage own = jpegReader::read(jpeg);
    QCOMPARE(own.format(), qt.format());
    QCOMPARE(own, qt);
    QCOMPARE(own.dotsPerMeterX(), qt.dotsPerMeterX());
    QCOMPARE(own.dotsPerMeterY(), qt.dotsPerMeterY());
    QCOMPARE(own.textKeys(), qt.textKeys());
}

void TestJpegReader::leavesToQt_data()
{
    const QByteArray jpeg = written(frame());
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("grey") << written(frame().convertToFormat(QImage::Format_Grayscale8));
    QTest::newRow("comment") << withComment(jpeg);
    QTest::newRow("cut short") << jpeg.left(jpeg.size() / 2);
    QTest::newRow("damaged header") << jpeg.left(40);
    QTest::newRow("not a JPEG") << QByteArray("\x89PNG\r\n\x1a\n", 8);
    QTest::newRow("wider than allowed") << written(frame().scaled(PictureLoader::maxSide + 8, 8));
    // clang-format on
}

void TestJpegReader::leavesToQt()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(jpegReader::read(bytes).isNull());
}

QTEST_MAIN(TestJpegReader)
#include "tst_jpegreader.moc"
