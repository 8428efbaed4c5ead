/*
 * Drives the simulated card reader by editing its INI file. Each change goes through a short-lived
 * QSettings object that writes the file when it is destroyed. An object keeps only the path, while
 * the placement counter is shared by the whole process.
 */
#include "tests/support/CardOnReader.h"

#include "simulators/cardreader/CardSimFile.h"

#include <QSettings>

#include <memory>

namespace {

// Unique in the process, as the simulator remembers the placement it read last.
int placements = 0;

// Written when it goes, so the simulator's next call reads it.
std::unique_ptr<QSettings> openFile(const QString &path)
{
    auto file = std::make_unique<QSettings>(path, QSettings::IniFormat);
    file->setIniCodec("UTF-8");
    return file;
}

} // namespace

CardOnReader::CardOnReader(const QString &path)
    : path(path)
{
    openFile(path)->clear();
}

void CardOnReader::put(const QStringList &texts, const QString &photo)
{
    // One settings object serves the whole card, so its fields reach the file together when this
    // method returns.
    const auto file = openFile(path);
    file->beginGroup(QStringLiteral("card"));
    // value(i) gives an empty string past the end of the list, so a short list still overwrites
    // the previous card's texts.
    for (int i = 0; i < 9; ++i)
        file->setValue(QLatin1String(cardTextKeys[i]), texts.value(i));
    file->setValue(QStringLiteral("photo"), photo);
    file->setValue(QStringLiteral("placement"), ++placements);
    file->setValue(QStringLiteral("present"), 1);
}

void CardOnReader::put(const QString &name, const QString &idNumber, const QString &photo)
{
    put({ name, QString(), QString(), QString(), idNumber }, photo);
}

void CardOnReader::remove()
{
    // The placement number is left alone, which is why putBack() doesn't count as a new card.
    write(QStringLiteral("card/present"), 0);
}

void CardOnReader::putBack()
{
    write(QStringLiteral("card/present"), 1);
}

void CardOnReader::setConnected(bool connected)
{
    write(QStringLiteral("reader/connected"), connected ? 1 : 0);
}

void CardOnReader::setReread(bool on)
{
    write(QStringLiteral("reader/reread"), on ? 1 : 0);
}

void CardOnReader::write(const QString &key, const QVariant &value) const
{
    openFile(path)->setValue(key, value);
}
