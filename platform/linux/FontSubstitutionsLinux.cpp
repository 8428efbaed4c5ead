#include "platform/FontSubstitutions.h"

#include <QFont>

namespace {

struct Substitution
{
    const char *formFamily;
    const char *localFamily;
};

const Substitution substitutions[] = {
    // The CJK font installed here, so Chinese text renders with real glyphs.
    { "黑体", "Noto Sans CJK SC" },
    { "宋体", "Noto Sans CJK SC" },
    { "SimSun", "Noto Sans CJK SC" },
    { "Microsoft YaHei", "Noto Sans CJK SC" },
    // Arial's stand-in would be whatever the font configuration picks, often the much wider
    // DejaVu Sans, which clips the forms' fixed labels; Liberation Sans (fonts-liberation2) has
    // Arial's metrics.
    { "Arial", "Liberation Sans" },
};

} // namespace

void installFontSubstitutions()
{
    for (const Substitution &substitution : substitutions)
        QFont::insertSubstitution(QString::fromUtf8(substitution.formFamily),
            QString::fromUtf8(substitution.localFamily));
}
