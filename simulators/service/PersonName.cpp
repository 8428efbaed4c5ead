#include "simulators/service/PersonName.h"

#include <algorithm>

bool PersonName::isValid(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.size() < minLength || trimmed.size() > maxLength)
        return false;
    return std::none_of(trimmed.cbegin(), trimmed.cend(),
        [](QChar c) { return c.category() == QChar::Other_Control; });
}
