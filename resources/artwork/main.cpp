// veskar-draw-artwork: draws every picture of the client into resources/images and the
// simulators' samples into resources/samples, or mock-ups of the windows for review.
#include "resources/artwork/ArtworkCatalog.h"
#include "resources/artwork/WindowPreviews.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "veskar-draw-artwork: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Fonts need a GUI application; drawing needs no display, so never ask for one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws the Veskar client's artwork."));
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("preview"),
        QStringLiteral("Write window mock-ups into <dir> instead of the pictures."),
        QStringLiteral("dir") });
    parser.addPositionalArgument(QStringLiteral("resources"),
        QStringLiteral("The resources folder to write images/ and samples/ into."));
    parser.process(app);

    QString error;
    const QHash<QString, QImage> pictures = ArtworkCatalog::drawAll(&error);
    if (pictures.isEmpty())
        return fail(error);

    if (parser.isSet(QStringLiteral("preview"))) {
        if (!WindowPreviews::writeAll(pictures, parser.value(QStringLiteral("preview")), &error))
            return fail(error);
        return 0;
    }
    if (parser.positionalArguments().size() != 1)
        return fail(QStringLiteral("name the resources folder, or --preview <dir>"));
    if (!ArtworkCatalog::writeAll(pictures, parser.positionalArguments().first(), &error))
        return fail(error);
    return 0;
}
