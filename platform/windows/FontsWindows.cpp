// Windows has the forms' font families (黑体, 宋体, Arial) and no font configuration of its own
// to read ahead.
#include "platform/FontConfiguration.h"
#include "platform/FontSubstitutions.h"

void readFontConfiguration() { }

void installFontSubstitutions() { }
