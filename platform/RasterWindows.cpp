/*
 * Presets an environment variable for Qt's X11 plugin; an existing value, even empty, stays.
 */
#include "platform/RasterWindows.h"

#include <QByteArray>

void useRasterWindowsOnly()
{
    const char *integration = "QT_XCB_GL_INTEGRATION";
    if (!qEnvironmentVariableIsSet(integration))
        qputenv(integration, QByteArrayLiteral("none"));
}
