/*
 * Locates and opens the INI file shared by the simulated reader and the card tool.
 */
#include "CardSimFile.h"

#include <QtGlobal>

const char *const cardTextKeys[9] = { "name", "gender", "folk", "birthday", "code", "address",
    "agency", "expirestart", "expireend" };

QString cardSimPath()
{
    const QString path = qEnvironmentVariable("SDTAPI_SIM_CARD");
    return path.isEmpty() ? QStringLiteral("cardsim.ini") : path;
}

std::unique_ptr<QSettings> openCardSimFile()
{
    auto file = std::make_unique<QSettings>(cardSimPath(), QSettings::IniFormat);
    // Without this codec QSettings would not read raw UTF-8 Chinese text correctly.
    file->setIniCodec("UTF-8");
    return file;
}
