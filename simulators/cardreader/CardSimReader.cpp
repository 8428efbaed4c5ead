/*
 * Plays a card reader from the card file, which each call opens afresh. initComm opens the port,
 * authenticate reports whether a card is there to be read, and readBaseInfos fills the buffers,
 * writes the photo and remembers the placement. That memory lets authenticate refuse the same card
 * afterwards.
 */
#include "CardSimReader.h"

#include "CardSimFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextCodec>
#include <QVector>

#include <cstdio>
#include <cstring>

namespace {

constexpr int readerPort = 1001;
// Sizes include the terminating zero and follow the order of cardTextKeys.
constexpr int bufferSizes[9] = { 31, 6, 11, 9, 19, 71, 31, 9, 9 };
const char defaultPhoto[] = ":/cardsim/photo.bmp";
const char photoFile[] = "photo.bmp";

// The text in GBK, zero-terminated within `size` bytes, cut before a character that no longer fits.
void writeGbk(char *buffer, int size, const QString &text)
{
    static QTextCodec *const gbk = QTextCodec::codecForName("GBK");
    QByteArray out;
    // Goes by code point, not QChar, so a surrogate pair is never split.
    for (const uint codePoint : text.toUcs4()) {
        const QByteArray piece = gbk->fromUnicode(QString::fromUcs4(&codePoint, 1));
        // One byte is kept for the zero: a buffer of 6 takes two double-byte characters, and a
        // third would need 6 of the 5 usable bytes.
        if (out.size() + piece.size() > size - 1)
            break;
        out += piece;
    }
    std::memset(buffer, 0, size_t(size));
    std::memcpy(buffer, out.constData(), size_t(out.size()));
}

QString photoSource(const QSettings &card)
{
    const QString photo = card.value(QStringLiteral("card/photo")).toString();
    if (photo.isEmpty())
        return QLatin1String(defaultPhoto);
    // A relative photo path counts from the card file's directory, not the working directory; an
    // absolute one is used as it is.
    return QFileInfo(cardSimPath()).dir().filePath(photo);
}

// A photo that cannot be read leaves no photo.bmp, never the previous holder's.
void writePhoto(const QSettings &card)
{
    const QString source = photoSource(card);
    const QImage photo(source);
    if (photo.isNull() || !photo.save(QLatin1String(photoFile), "BMP")) {
        std::fprintf(stderr, "cardsim: photo not written from %s\n", qPrintable(source));
        QFile::remove(QLatin1String(photoFile));
    }
}

bool readerConnected(const QSettings &card)
{
    // A file without this key means a connected reader, whereas a missing present key means no
    // card.
    return card.value(QStringLiteral("reader/connected"), 1).toInt() == 1;
}

bool cardPresent(const QSettings &card)
{
    return card.value(QStringLiteral("card/present")).toInt() == 1;
}

} // namespace

int CardSimReader::initComm(int port)
{
    portOpen = port == readerPort && readerConnected(*openCardSimFile());
    return portOpen ? 1 : 0;
}

int CardSimReader::authenticate()
{
    if (!portOpen)
        return 0;
    const auto file = openCardSimFile();
    if (!cardPresent(*file)) {
        // An empty reader seen here makes the next card readable even if its placement is
        // unchanged.
        cardWasRead = false;
        return 0;
    }
    const QString placement = file->value(QStringLiteral("card/placement")).toString();
    const bool reread = file->value(QStringLiteral("reader/reread")).toInt() == 1;
    // After placement 5 was read, 5 is refused again, while 6 is accepted although the removal was
    // never seen.
    if (cardWasRead && placement == readPlacement && !reread)
        return 0;
    return 1;
}

int CardSimReader::readBaseInfos(char *const buffers[9])
{
    if (!portOpen)
        return 0;
    const auto file = openCardSimFile();
    if (!cardPresent(*file))
        return 0;
    for (int i = 0; i < 9; ++i) {
        const QString text = file->value(QStringLiteral("card/") + cardTextKeys[i]).toString();
        writeGbk(buffers[i], bufferSizes[i], text);
    }
    writePhoto(*file);
    // Set only after a full read, so a card that was merely authenticated can still be found
    // again.
    cardWasRead = true;
    readPlacement = file->value(QStringLiteral("card/placement")).toString();
    return 1;
}

// An unplugged reader has no port to close, so the call fails as InitComm does.
int CardSimReader::closeComm()
{
    portOpen = false;
    return readerConnected(*openCardSimFile()) ? 1 : 0;
}
