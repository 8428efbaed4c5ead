/*
 * Adds a single entry to Qt's application-wide font substitution table.
 */
#include "platform/MetricFonts.h"

#include <QFont>

void installMetricFontSubstitutions()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}
