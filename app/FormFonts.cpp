#include "app/FormFonts.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

void preloadFormFonts()
{
    // A size the forms use; the font file and the database are what costs, not the size.
    constexpr int pointSize = 12;
    for (const char *family : { "黑体", "宋体", "Arial" })
        QFontMetrics(QFont(QString::fromUtf8(family), pointSize)).height();
}
