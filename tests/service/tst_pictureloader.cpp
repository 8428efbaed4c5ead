#include "service/PictureHeader.h"
#include "service/PictureLoader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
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

// 223 bytes: a PNG whose text chunk before the picture data declares about 2 GB.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(VESKAR_SOURCE_DIR "/tests/service/pictures/") + name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A progressive colour JPEG (ten scans as Qt writes it) whose last scan is repeated until it
// has `scans`; libjpeg decodes it, one more pass over the picture for each scan.
QByteArray progressiveJpeg(int scans)
{
    QImage image(QSize(16, 16), QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    const int written = jpeg.count("\xFF\xDA");
    const int last = jpeg.lastIndexOf("\xFF\xDA");
    const QByteArray lastScan = jpeg.mid(last, jpeg.size() - 2 - last);
    jpeg.insert(last, lastScan.repeated(scans - written));
    return jpeg;
}

qint64 peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    static const QRegularExpression peak(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    return peak.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

} // namespace

// The bound is read from the file's structure, so a picture over it is refused without being
// decoded.
class TestPictureLoader : public QObject
{
    Q_OBJECT

private slots:
    void nothingReservedForDeclaredChunks();
    void boundBeforeDecoding_data();
    void boundBeforeDecoding();
    void headerWalks_data();
    void headerWalks();
    void fileOnlyWhenRegular();
};

// Runs first: the peak of resident memory is the process's own.
void TestPictureLoader::nothingReservedForDeclaredChunks()
{
    const qint64 before = peakResidentKb();
    for (const char *name : { "text-chunk-declaring-2gb.png", "ztext-chunk-declaring-2gb.png" }) {
        const QByteArray bytes = fixture(name);
        QCOMPARE(bytes.size(), 223);
        QVERIFY(!PictureLoader::isWithinBound(bytes));
        QVERIFY(PictureLoader::load(bytes).isNull());
    }
    const qint64 grownKb = peakResidentKb() - before;
    QVERIFY2(grownKb < 64 * 1024, qPrintable(QStringLiteral("peak grew by %1 kB").arg(grownKb)));
}

void TestPictureLoader::boundBeforeDecoding_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loads");
    const int side = PictureLoader::maxSide;
    const int scans = PictureLoader::maxScans;
    QTest::newRow("JPEG") << pictureFile(QSize(64, 80), "JPG") << true;
    QTest::newRow("progressive JPEG at the scan bound") << progressiveJpeg(scans) << true;
    QTest::newRow("progressive JPEG one scan more") << progressiveJpeg(scans + 1) << false;
    QTest::newRow("PNG at the bound") << pictureFile(QSize(side, 2), "PNG") << true;
    QTest::newRow("PNG one wider") << pictureFile(QSize(side + 1, 2), "PNG") << false;
    QTest::newRow("JPEG one taller") << pictureFile(QSize(2, side + 1), "JPG") << false;
    QTest::newRow("BMP one taller") << pictureFile(QSize(2, side + 1), "BMP") << false;
    // Its frame may be larger than the size its header states.
    QTest::newRow("GIF") << pictureFile(QSize(8, 8), "GIF") << false;
    QTest::newRow("not a picture") << QByteArray("just some text") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("header only") << pictureFile(QSize(64, 80), "PNG").left(40) << false;
    QTest::newRow("PNG chunk longer than the file") << pngWithOverlongChunk() << false;
    // clang-format on
}

void TestPictureLoader::boundBeforeDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    // The header check alone (the development service's) says the same, without decoding.
    QCOMPARE(PictureLoader::isWithinBound(bytes), loads);
    QCOMPARE(!PictureLoader::load(bytes).isNull(), loads);
}

void TestPictureLoader::headerWalks_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("scans");
    const QByteArray jpeg = pictureFile(QSize(64, 80), "JPG");
    QTest::newRow("PNG") << pictureFile(QSize(6, 4), "PNG") << QByteArray("png") << QSize(6, 4)
                         << 0;
    QTest::newRow("baseline JPEG") << jpeg << QByteArray("jpeg") << QSize(64, 80) << 1;
    QTest::newRow("progressive JPEG") << progressiveJpeg(12) << QByteArray("jpeg")
                                      << QSize(16, 16) << 12;
    // Counting ends at one over the limit, however many follow.
    QTest::newRow("JPEG of many scans") << progressiveJpeg(1000) << QByteArray("jpeg")
                                        << QSize(16, 16) << PictureLoader::maxScans + 1;
    QTest::newRow("JPEG cut in its scan") << jpeg.left(jpeg.size() - 40) << QByteArray("jpeg")
                                          << QSize(64, 80) << 1;
    QTest::newRow("JPEG cut in a segment") << jpeg.left(30) << QByteArray() << QSize() << 0;
    QTest::newRow("JPEG without its frame")
        << jpeg.left(2) + jpeg.mid(jpeg.indexOf("\xFF\xDA")) << QByteArray() << QSize() << 0;
    QTest::newRow("PNG text chunk declaring 2 GB")
        << fixture("text-chunk-declaring-2gb.png") << QByteArray() << QSize() << 0;
    // clang-format on
}

void TestPictureLoader::headerWalks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(int, scans);
    const PictureHeader header = format == "png" || bytes.startsWith("\x89PNG")
        ? PictureHeader::walkPng(bytes)
        : PictureHeader::walkJpeg(bytes, PictureLoader::maxScans);
    QCOMPARE(header.format, format);
    QCOMPARE(header.size, size);
    QCOMPARE(header.scans, scans);
}

// The card photo the reader library leaves is read as a file: a FIFO in its place would block
// the read for as long as nobody writes to it, so only a regular file is opened.
void TestPictureLoader::fileOnlyWhenRegular()
{
    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("photo.bmp"));
    QFile file(photo);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pictureFile(QSize(102, 126), "BMP"));
    file.close();
    QCOMPARE(PictureLoader::loadFile(photo).size(), QSize(102, 126));

    // A picture over the bound under the card photo's name is not decoded either.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(pictureFile(QSize(PictureLoader::maxSide + 1, 8), "PNG"));
    file.close();
    QVERIFY(PictureLoader::loadFile(photo).isNull());

#ifndef _WIN32
    const QString fifo = folder.filePath(QStringLiteral("fifo.bmp"));
    QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), { fifo }), 0);
    QVERIFY(PictureLoader::loadFile(fifo).isNull());
#endif
    QVERIFY(PictureLoader::loadFile(folder.path()).isNull());
    QVERIFY(PictureLoader::loadFile(folder.filePath(QStringLiteral("missing.bmp"))).isNull());
}

QTEST_GUILESS_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
