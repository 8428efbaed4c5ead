#ifndef VESKAR_WINDOWPREVIEWS_H
#define VESKAR_WINDOWPREVIEWS_H

#include <QHash>
#include <QImage>
#include <QString>

// Mock-ups of the windows at their layout geometries, built from freshly drawn pictures.
namespace WindowPreviews {

// Writes one PNG per window into `dir`; false with a message on failure.
bool writeAll(const QHash<QString, QImage> &pictures, const QString &dir, QString *error);

} // namespace WindowPreviews

#endif // VESKAR_WINDOWPREVIEWS_H
