#include "app/PicturePreload.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QThreadPool>

#include <algorithm>
#include <numeric>

namespace {

// The largest picture alone takes about as long as all the others together.
constexpr int workerCount = 2;

// A number as QPixmap::load writes it into a cache key: the hexadecimal digits of its bytes in
// memory order, the low digit of each byte first.
template <typename Number> QString keyDigits(Number value)
{
    static const char digits[] = "0123456789abcdef";
    QString text;
    const auto *byte = reinterpret_cast<const unsigned char *>(&value);
    for (size_t i = 0; i < sizeof value; ++i) {
        text += QLatin1Char(digits[byte[i] & 0xf]);
        text += QLatin1Char(digits[byte[i] >> 4]);
    }
    return text;
}

// The key under which QPixmap::load (Qt 5.15) caches a file it loaded: the absolute path, the
// second it was modified, its size and the default pixmap type (0).
QString pixmapCacheKey(const QString &path)
{
    const QFileInfo info(path);
    return QLatin1String("qt_pixmap") + info.absoluteFilePath()
        + keyDigits(uint(info.lastModified().toSecsSinceEpoch())) + keyDigits(quint64(info.size()))
        + keyDigits(uint(0));
}

} // namespace

PicturePreload::PicturePreload(const QStringList &paths)
{
    for (const QString &path : paths)
        pictures.push_back({ path, QImage() });
    // The pictures go to the workers largest file first, each to the one with the least so far.
    std::vector<int> order(pictures.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
        [&](int a, int b) { return QFileInfo(paths[a]).size() > QFileInfo(paths[b]).size(); });
    std::vector<std::vector<int>> shares(workerCount);
    std::vector<qint64> load(workerCount, 0);
    for (int index : order) {
        const auto least = std::min_element(load.begin(), load.end()) - load.begin();
        shares[size_t(least)].push_back(index);
        load[size_t(least)] += QFileInfo(paths[index]).size();
    }
    // The global pool, since converting a large picture from a thread outside it would hand the
    // work to the pool's threads anyway, and start one for each processor.
    for (std::vector<int> &share : shares) {
        if (share.empty())
            continue;
        ++workers;
        QThreadPool::globalInstance()->start([this, share] { decode(share); });
    }
}

PicturePreload::~PicturePreload()
{
    waitForWorkers();
}

void PicturePreload::decode(std::vector<int> indexes)
{
    for (int index : indexes) {
        QImage image = read(pictures[size_t(index)].path);
        // The format a pixmap of a picture with an alpha channel is kept in; converting here
        // leaves the GUI thread nothing to convert.
        if (image.hasAlphaChannel())
            image.convertTo(QImage::Format_ARGB32_Premultiplied);
        pictures[size_t(index)].image = std::move(image);
    }
    decoded.release();
}

QImage PicturePreload::read(const QString &path)
{
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

void PicturePreload::waitForWorkers()
{
    decoded.acquire(workers);
    workers = 0;
}

void PicturePreload::install()
{
    waitForWorkers();
    for (Picture &picture : pictures) {
        if (!picture.image.isNull())
            QPixmapCache::insert(
                pixmapCacheKey(picture.path), QPixmap::fromImage(std::move(picture.image)));
    }
    pictures.clear();
}
