#ifndef VESKAR_CARDONREADER_H
#define VESKAR_CARDONREADER_H

#include <QString>
#include <QStringList>
#include <QVariant>

// The simulated reader as a test handles it: cards put on it and taken off, the reader plugged
// in or out, through the card file the simulator reads at every call and with its own keys.
// Made on an empty, connected reader.
class CardOnReader
{
public:
    // The card file in the working folder, as the client's reader finds it, or at `path`.
    explicit CardOnReader(const QString &path = QStringLiteral("cardsim.ini"));

    // Puts a card with the nine texts in reading order (name, gender, folk, birth day, identity
    // number, address, agency, first and last day of validity; missing ones empty) and
    // `photo` (empty: the simulator's sample). Each put is a new placement, read once more.
    void put(const QStringList &texts, const QString &photo = QString());
    // A card of which only the name and the identity number matter.
    void put(const QString &name, const QString &idNumber, const QString &photo = QString());
    // Takes the card off; putBack() lays the same card down again, as the same placement.
    void remove();
    void putBack();
    void setConnected(bool connected);
    // On: a card lying on the reader is read in every cycle, not once per placement.
    void setReread(bool on);

private:
    void write(const QString &key, const QVariant &value) const;

    QString path;
};

#endif // VESKAR_CARDONREADER_H
