// veskar-card: places a card on the simulated reader or takes it off, from a terminal.
//   veskar-card put NAME ID [PHOTO]
//   veskar-card remove
#include "CardSimFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: veskar-card put NAME ID [PHOTO]\n       veskar-card remove\n");
    return 2;
}

// Gender and birth date follow from an 18-character identity number; anything else leaves them
// as a plain sample.
void putCard(QSettings &file, const QString &name, const QString &id, const QString &photo)
{
    const bool fullNumber = id.size() == 18;
    const bool male = !fullNumber || id.at(16).digitValue() % 2 == 1;
    file.beginGroup(QStringLiteral("card"));
    file.setValue(QStringLiteral("present"), 1);
    // A new placement each time, so the reader reads the card again even if it never saw it go.
    file.setValue(QStringLiteral("placement"), QDateTime::currentMSecsSinceEpoch());
    // In the order of the reader's text keys.
    const QString texts[9] = { name, male ? QStringLiteral("男") : QStringLiteral("女"),
        QStringLiteral("汉"), fullNumber ? id.mid(6, 8) : QStringLiteral("19900101"), id,
        QStringLiteral("北京市东城区示例胡同1号"), QStringLiteral("北京市公安局东城分局"),
        QStringLiteral("20200101"), QStringLiteral("长期") };
    for (int i = 0; i < 9; ++i)
        file.setValue(QLatin1String(cardTextKeys[i]), texts[i]);
    file.setValue(
        QStringLiteral("photo"), photo.isEmpty() ? QString() : QFileInfo(photo).absoluteFilePath());
    file.endGroup();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const auto file = openCardSimFile();
    if (args.value(0) == QLatin1String("put") && (args.size() == 3 || args.size() == 4)) {
        if (args.size() == 4 && !QFileInfo(args.at(3)).isReadable()) {
            std::fprintf(stderr, "veskar-card: photo not readable: %s\n", qPrintable(args.at(3)));
            return 1;
        }
        putCard(*file, args.at(1), args.at(2), args.value(3));
    } else if (args.value(0) == QLatin1String("remove") && args.size() == 1) {
        file->setValue(QStringLiteral("card/present"), 0);
    } else {
        return usage();
    }
    file->sync();
    if (file->status() != QSettings::NoError) {
        std::fprintf(stderr, "veskar-card: cannot write %s\n", qPrintable(cardSimPath()));
        return 1;
    }
    std::printf("%s: card %s\n", qPrintable(QFileInfo(cardSimPath()).absoluteFilePath()),
        args.at(0) == QLatin1String("put") ? "placed" : "removed");
    return 0;
}
