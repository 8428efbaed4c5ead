#include "simulators/service/PersonName.h"

#include <algorithm>

namespace {

// Control and format characters (zero-width ones, direction overrides) show nothing or turn the
// text around them: a name of them reads differently from what is stored.
bool isHidden(QChar::Category category)
{
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

} // namespace

bool PersonName::isValid(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.size() < minLength || trimmed.size() > maxLength)
        return false;
    return std::none_of(
        trimmed.cbegin(), trimmed.cend(), [](QChar c) { return isHidden(c.category()); });
}
