/*
 * Builds a compact JSON reply around arbitrary bytes.
 */
#include "fuzz/support/DataReply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace slotHarness {

QByteArray bodyWithData(const char *path, const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    // The JSON writer escapes quotes and control characters in the text, so it cannot break the
    // object around it.
    const QJsonObject reply { { "path", QLatin1String(path) }, { "flag", 0 }, { "errCode", 0 },
        { "data", text } };
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

} // namespace slotHarness
