#ifndef VESKAR_CARDSIMFILE_H
#define VESKAR_CARDSIMFILE_H

#include <QSettings>
#include <QString>

#include <memory>

// The file that says what lies on the simulated reader: $SDTAPI_SIM_CARD, else cardsim.ini in
// the working directory. Group [card]: present, placement and the card's texts in UTF-8; group
// [reader]: connected and reread.
QString cardSimPath();
std::unique_ptr<QSettings> openCardSimFile();

// The card text keys, in the order ReadBaseInfos fills its buffers.
extern const char *const cardTextKeys[9];

#endif // VESKAR_CARDSIMFILE_H
