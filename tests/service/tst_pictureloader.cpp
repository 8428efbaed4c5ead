#include "service/PictureLoader.h"

#include <QBuffer>
#include <QTest>

namespace {

QByteArray pictureFile(const QSize &size, const char *format)
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(Qt::gray);
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return file;
}

// A PNG with a text chunk after its picture that declares far more bytes than follow.
QByteArray pngWithOverlongChunk()
{
    QByteArray png = pictureFile(QSize(6, 4), "PNG");
    png.insert(png.size() - 12, QByteArray::fromHex("7a000000") + "tEXt" + "key\0value");
    return png;
}

} // namespace

// The bound is read from the header, so a picture over it is refused without being decoded.
class TestPictureLoader : public QObject
{
    Q_OBJECT

private slots:
    void boundBeforeDecoding_data();
    void boundBeforeDecoding();
};

void TestPictureLoader::boundBeforeDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loads");
    const int side = PictureLoader::maxSide;
    QTest::newRow("JPEG") << pictureFile(QSize(64, 80), "JPG") << true;
    QTest::newRow("PNG at the bound") << pictureFile(QSize(side, 2), "PNG") << true;
    QTest::newRow("PNG one wider") << pictureFile(QSize(side + 1, 2), "PNG") << false;
    QTest::newRow("BMP one taller") << pictureFile(QSize(2, side + 1), "BMP") << false;
    // Its frame may be larger than the size its header states.
    QTest::newRow("GIF") << pictureFile(QSize(8, 8), "GIF") << false;
    QTest::newRow("not a picture") << QByteArray("just some text") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("header only") << pictureFile(QSize(64, 80), "PNG").left(40) << false;
    QTest::newRow("PNG chunk longer than the file") << pngWithOverlongChunk() << false;
}

void TestPictureLoader::boundBeforeDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    // The header check alone (the development service's) says the same, without decoding.
    QCOMPARE(PictureLoader::isWithinBound(bytes), loads);
    QCOMPARE(!PictureLoader::load(bytes).isNull(), loads);
}

QTEST_GUILESS_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
