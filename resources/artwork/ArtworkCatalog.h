#ifndef VESKAR_ARTWORKCATALOG_H
#define VESKAR_ARTWORKCATALOG_H

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

// Every picture the client ships, with the size its widget shows it at. The size is checked
// when a picture is drawn, so a drawing that drifts from its widget fails loudly.
struct ArtPiece
{
    QString path; // relative to resources/, e.g. "images/back.png"
    QSize size;
    std::function<QImage()> draw;
};

namespace ArtworkCatalog {

const std::vector<ArtPiece> &pieces();

// Draws every piece; fails (empty result, message in `error`) if one comes out the wrong size.
QHash<QString, QImage> drawAll(QString *error);

// Writes the drawn pieces under `resourcesDir`; false with a message on the first failure.
bool writeAll(const QHash<QString, QImage> &pictures, const QString &resourcesDir, QString *error);

} // namespace ArtworkCatalog

#endif // VESKAR_ARTWORKCATALOG_H
