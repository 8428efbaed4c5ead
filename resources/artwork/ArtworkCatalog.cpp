/*
 * Holds the table of pictures to produce and turns it into files. Each entry ties a relative path
 * to an expected size and a drawing function. drawAll() runs the functions and checks the sizes,
 * giving a hash keyed by path; writeAll() walks the same table again, looks each picture up in
 * that hash and saves it. Splitting the two means nothing reaches the disk until every drawing has
 * passed its check.
 */
#include "resources/artwork/ArtworkCatalog.h"

#include "resources/artwork/DialogArt.h"
#include "resources/artwork/Glyphs.h"
#include "resources/artwork/Palette.h"
#include "resources/artwork/Samples.h"
#include "resources/artwork/WindowArt.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace ArtworkCatalog {

namespace {

const qreal kIconStroke = 3;

// Fits a glyph function to WindowArt::Glyph by fixing colour and stroke, leaving just the painter
// and the box open. The function pointer is captured by value, so the result can outlive this
// call.
WindowArt::Glyph goldGlyph(void (*glyph)(QPainter &, const QRectF &, const QColor &, qreal))
{
    return [glyph](QPainter &p, const QRectF &box) { glyph(p, box, Palette::gold(), kIconStroke); };
}

std::vector<ArtPiece> makePieces()
{
    using DialogArt::ButtonKind;
    // Each path must be unique, since drawAll() uses it as a key and a repeat would replace the
    // earlier picture. A lambda wraps the drawings that need arguments.
    return {
        { "images/back.png", { 800, 540 }, WindowArt::back },
        { "images/top.png", { 800, 52 }, WindowArt::top },
        { "images/logo.png", { 36, 41 }, WindowArt::logo },
        { "icons/veskar.png", { 256, 256 }, WindowArt::desktopIcon },
        { "images/left.png", { 138, 488 }, WindowArt::left },
        { "images/saomakaihu.png", { 90, 90 },
            [] { return WindowArt::sidebarIcon(goldGlyph(Glyphs::scanCode)); } },
        { "images/appxiazai.png", { 90, 90 },
            [] { return WindowArt::sidebarIcon(goldGlyph(Glyphs::phoneDownload)); } },
        { "images/guanyukehuduan.png", { 90, 90 },
            [] { return WindowArt::sidebarIcon(goldGlyph(Glyphs::info)); } },
        { "images/minimize.png", { 18, 16 }, WindowArt::minimize },
        { "images/close_wnd.png", { 18, 18 }, WindowArt::closeWindow },
        { "images/erweimakuang.png", { 219, 227 }, WindowArt::qrFrame },
        { "images/erweimadengdai.png", { 164, 164 }, WindowArt::qrWaiting },
        { "images/renzhengkuang2.png", { 388, 289 }, WindowArt::identityFrame },
        { "images/shujukuang.png", { 611, 111 }, WindowArt::messageFrame },
        { "images/login_back.png", { 591, 315 }, DialogArt::loginBack },
        { "images/close_red.png", { 27, 27 }, DialogArt::closeRed },
        { "images/handle_wnd.png", { 491, 239 }, DialogArt::handleWindow },
        { "images/sure.png", { 86, 33 },
            [] { return DialogArt::button(ButtonKind::Primary, QStringLiteral("确定")); } },
        { "images/cancel.png", { 86, 33 },
            [] { return DialogArt::button(ButtonKind::Neutral, QStringLiteral("取消")); } },
        { "images/search.png", { 86, 33 },
            [] { return DialogArt::button(ButtonKind::Search, QStringLiteral("查询")); } },
        { "images/record_dlg.png", { 735, 450 }, DialogArt::recordDialog },
        { "images/appbeijing.png", { 404, 404 }, DialogArt::appBackground },
        { "images/apperweima.png", { 270, 250 }, DialogArt::qrPlate },
        { "samples/face.jpg", { 480, 640 }, Samples::face },
        { "samples/card_photo.bmp", { 102, 126 }, Samples::cardPhoto },
    };
}

// Card readers leave a 24-bit BMP; JPEG has no alpha; PNG keeps the translucent corners.
QImage inFileFormat(const QString &path, const QImage &image)
{
    // The suffix is matched with case, here and in qualityFor(), so catalogue paths need
    // lower-case extensions.
    if (path.endsWith(QLatin1String(".bmp")))
        return image.convertToFormat(QImage::Format_RGB888);
    if (path.endsWith(QLatin1String(".jpg")))
        return image.convertToFormat(QImage::Format_RGB32);
    return image.convertToFormat(QImage::Format_ARGB32);
}

int qualityFor(const QString &path)
{
    // -1 leaves the choice to Qt's default for the format.
    return path.endsWith(QLatin1String(".jpg")) ? 92 : -1;
}

} // namespace

const std::vector<ArtPiece> &pieces()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<ArtPiece> all = makePieces();
    return all;
}

QHash<QString, QImage> drawAll(QString *error)
{
    QHash<QString, QImage> pictures;
    for (const ArtPiece &piece : pieces()) {
        const QImage image = piece.draw();
        // One wrong size gives up the whole run: the pictures drawn so far are dropped and the
        // caller gets an empty hash.
        if (image.size() != piece.size) {
            *error = QStringLiteral("%1 drawn at %2x%3, its widget shows %4x%5")
                         .arg(piece.path)
                         .arg(image.width())
                         .arg(image.height())
                         .arg(piece.size.width())
                         .arg(piece.size.height());
            return {};
        }
        pictures.insert(piece.path, image);
    }
    return pictures;
}

bool writeAll(const QHash<QString, QImage> &pictures, const QString &resourcesDir, QString *error)
{
    const QDir root(resourcesDir);
    for (const ArtPiece &piece : pieces()) {
        const QString file = root.filePath(piece.path);
        // Creates the piece's folder when it is absent. If that fails, the save below fails too
        // and reports the file.
        QDir().mkpath(QFileInfo(file).path());
        // A path absent from the hash yields a null image, which save() refuses, so an incomplete
        // set ends in the error too. Files written before a failure stay in place. With no format
        // named, Qt picks the encoder from the suffix.
        if (!inFileFormat(piece.path, pictures.value(piece.path))
                 .save(file, nullptr, qualityFor(piece.path))) {
            *error = QStringLiteral("cannot write %1").arg(file);
            return false;
        }
    }
    return true;
}

} // namespace ArtworkCatalog
