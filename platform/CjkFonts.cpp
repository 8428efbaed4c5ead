/*
 * Registers one CJK family as Qt's substitute for four Windows names, in a table that applies to
 * the whole application.
 */
#include "platform/CjkFonts.h"

#include <QFont>
#include <QStringList>

void installCjkFontSubstitutions()
{
    const QString cjkFamily = QStringLiteral("Noto Sans CJK SC");
    const QStringList windowsFamilies = { QStringLiteral("黑体"), QStringLiteral("宋体"),
        QStringLiteral("SimSun"), QStringLiteral("Microsoft YaHei") };
    for (const QString &family : windowsFamilies)
        QFont::insertSubstitution(family, cjkFamily);
}
