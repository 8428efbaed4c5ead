/*
 * Loads fontconfig's configuration and fonts; once loaded, FcInit() does nothing.
 */
#include "platform/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

void readFontConfiguration()
{
    FcInit();
}
