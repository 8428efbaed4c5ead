/*
 * Reads the camera group of conf.ini over built-in defaults, so a missing or unusable entry leaves
 * its default standing.
 */
#include "capture/live/camera/CameraSettings.h"

#include <QSettings>

namespace {

int positiveValue(const QSettings &conf, const char *key, int fallback)
{
    bool ok = false;
    const int value = conf.value(QLatin1String(key)).toInt(&ok);
    // "640" gives 640; "0", "-5", "abc" and a missing key all give the fallback.
    return ok && value > 0 ? value : fallback;
}

QString textValue(const QSettings &conf, const char *key, const QString &fallback)
{
    // Trimmed first, so an entry of blanks counts as missing.
    const QString value = conf.value(QLatin1String(key)).toString().trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

CameraSettings CameraSettings::fromConfFile()
{
    const QSettings conf(QStringLiteral("conf.ini"), QSettings::IniFormat);
    CameraSettings s;
    // Each field is passed as its own fallback, which keeps the defaults in one place, the struct.
    s.device = textValue(conf, "camera/device", s.device);
    s.width = positiveValue(conf, "camera/width", s.width);
    s.height = positiveValue(conf, "camera/height", s.height);
    s.fps = positiveValue(conf, "camera/fps", s.fps);
    s.timeoutMs = positiveValue(conf, "camera/timeout", s.timeoutMs);
    s.noFramesMs = positiveValue(conf, "camera/noframes", s.noFramesMs);
    s.cascades = textValue(conf, "camera/cascades", s.cascades);
    return s;
}

QString CameraSettings::installedCascades()
{
    return QStringLiteral(VESKAR_OPENCV_CASCADES);
}
