#include "capture/card/CardReaderLibrary.h"

#include "capture/card/CardRecord.h"
#include "core/ConsoleLine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace {

constexpr int readerPort = 1001;

// QLibrary adds the system's prefix and suffix, so "sdtapi" finds libsdtapi.so here.
const char libraryBaseName[] = "sdtapi";

// Loading reads the file: a FIFO would block until someone writes to it, a folder never loads.
// A name without a folder is looked up in the system's library path instead.
QString notALibraryFile(const QString &path)
{
    if (!path.contains(QLatin1Char('/')) || QFileInfo(path).isFile())
        return QString();
    return path + QStringLiteral(": not a regular file");
}

} // namespace

CardReaderLibrary::CardReaderLibrary(const QString &path)
{
    const QString refused = notALibraryFile(path);
    if (!refused.isEmpty() || !load(path)) {
        consoleLine("card reader library not loaded: ",
            refused.isEmpty() ? library.errorString() : refused);
        return;
    }
    if (!resolveAll())
        consoleLine("card reader library incomplete: ", library.fileName());
}

const CardReaderLibrary &CardReaderLibrary::configured()
{
    static const CardReaderLibrary reader(
        QSettings(QStringLiteral("conf.ini"), QSettings::IniFormat)
            .value(QStringLiteral("device/cardreader"))
            .toString());
    return reader;
}

bool CardReaderLibrary::load(const QString &path)
{
    if (!path.isEmpty()) {
        library.setFileName(path);
        return library.load();
    }
    library.setFileName(
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(libraryBaseName));
    if (library.load())
        return true;
    library.setFileName(QLatin1String(libraryBaseName));
    return library.load();
}

// Takes the four functions only when all of them are there: half a reader is no reader.
bool CardReaderLibrary::resolveAll()
{
    const auto init = reinterpret_cast<InitCommFn>(library.resolve("InitComm"));
    const auto auth = reinterpret_cast<NoArgumentFn>(library.resolve("Authenticate"));
    const auto read = reinterpret_cast<ReadBaseInfosFn>(library.resolve("ReadBaseInfos"));
    const auto close = reinterpret_cast<NoArgumentFn>(library.resolve("CloseComm"));
    if (!init || !auth || !read || !close)
        return false;
    initComm = init;
    authenticate = auth;
    readBaseInfos = read;
    closeComm = close;
    return true;
}

bool CardReaderLibrary::openPort() const
{
    const int state = initComm(readerPort);
    consoleLine("commState=", qint64(state));
    return state == 1;
}

void CardReaderLibrary::closePort() const
{
    consoleLine("closeComm=", qint64(closeComm()));
}

bool CardReaderLibrary::readCard(CardTextBuffers &texts, CardRecord *record) const
{
    const int ready = authenticate();
    consoleLine("readerRet=", qint64(ready));
    if (ready != 1)
        return false;
    const int read = readBaseInfos(texts.name, texts.gender, texts.folk, texts.birthDay, texts.code,
        texts.address, texts.agency, texts.expireStart, texts.expireEnd);
    consoleLine("infoRet=", qint64(read));
    if (read != 1)
        return false;
    writeCardTextLines(texts);
    *record = cardRecordFrom(texts);
    return true;
}
