#include "app/PicturePreload.h"

#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A picture with transparent and half-transparent pixels, or an opaque one.
QImage testPicture(bool withAlpha)
{
    QImage picture(64, 48, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    picture.fill(withAlpha ? Qt::transparent : Qt::white);
    QPainter painter(&picture);
    painter.fillRect(8, 8, 40, 24, QColor(200, 40, 10, withAlpha ? 128 : 255));
    painter.fillRect(30, 20, 30, 20, QColor(10, 90, 200));
    return picture;
}

// Replaces the file's bytes by as many others and gives it back its modification time, so only a
// copy kept beforehand can still show the picture.
void spoil(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    const qint64 size = file.size();
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(QByteArray(int(size), 'x')), size);
    // Written out first: a write still buffered would land after the time is set, and move it.
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

class TestPicturePreload : public QObject
{
    Q_OBJECT

private slots:
    void init() { QPixmapCache::clear(); }
    void loadsOfAPreloadedPictureUseTheDecodedCopy_data();
    void loadsOfAPreloadedPictureUseTheDecodedCopy();
    void aPictureThatDoesNotDecodeIsLeftAlone();
};

void TestPicturePreload::loadsOfAPreloadedPictureUseTheDecodedCopy_data()
{
    // clang-format off
    QTest::addColumn<bool>("withAlpha");
    QTest::addColumn<bool>("preloaded");
    QTest::newRow("transparent, preloaded") << true << true;
    QTest::newRow("opaque, preloaded") << false << true;
    QTest::newRow("not preloaded: the spoilt file shows nothing") << true << false;
    // clang-format on
}

// A style sheet's url() loads through QPixmap(path); with the picture preloaded that load must
// not read the file again, and must give the very picture the file held.
void TestPicturePreload::loadsOfAPreloadedPictureUseTheDecodedCopy()
{
    QFETCH(bool, withAlpha);
    QFETCH(bool, preloaded);
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.png");
    const QImage original = testPicture(withAlpha);
    QVERIFY(original.save(path));
    const QString other = dir.filePath("other.png");
    QVERIFY(testPicture(!withAlpha).save(other));

    PicturePreload preload(preloaded ? QStringList { other, path } : QStringList { other });
    preload.install();
    spoil(path);

    const QPixmap loaded(path);
    QCOMPARE(!loaded.isNull(), preloaded);
    if (preloaded) {
        QCOMPARE(loaded.hasAlphaChannel(), withAlpha);
        QCOMPARE(loaded.toImage().convertToFormat(QImage::Format_ARGB32),
            original.convertToFormat(QImage::Format_ARGB32));
    }
}

void TestPicturePreload::aPictureThatDoesNotDecodeIsLeftAlone()
{
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.png");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const QString good = dir.filePath("good.png");
    QVERIFY(testPicture(true).save(good));

    PicturePreload preload({ broken, dir.filePath("missing.png"), good });
    preload.install();
    QVERIFY(QPixmap(broken).isNull());
    QVERIFY(!QPixmap(good).isNull());
}

QTEST_MAIN(TestPicturePreload)
#include "tst_picturepreload.moc"
