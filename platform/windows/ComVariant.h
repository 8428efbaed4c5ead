#ifndef VESKAR_COMVARIANT_H
#define VESKAR_COMVARIANT_H

#include <QVariant>

#include <windows.h>

#include <oaidl.h>

// Values between Qt and COM automation, for the types the client's controls take and give.
namespace comVariant {

// A bool, a whole number or a text as an automation value; others become VT_EMPTY. The caller
// clears the result with VariantClear.
VARIANT fromQVariant(const QVariant &value);

// VT_BOOL as bool, the integer types as int or uint, VT_BSTR as QString; VT_EMPTY and the rest
// as an invalid QVariant.
QVariant toQVariant(const VARIANT &value);

// An automation text as a QString (a null one is empty); the caller still owns and frees it.
QString fromBstr(BSTR text);

} // namespace comVariant

#endif // VESKAR_COMVARIANT_H
