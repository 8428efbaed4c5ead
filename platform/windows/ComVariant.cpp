/*
 * Converts bools, whole numbers and texts between QVariant and VARIANT for method arguments,
 * return values and event arguments. Both directions switch on the type of the source and leave
 * the result empty for a type they do not list.
 */
#include "platform/windows/ComVariant.h"

#include <QString>

namespace comVariant {

VARIANT fromQVariant(const QVariant &value)
{
    VARIANT result;
    VariantInit(&result);
    switch (value.userType()) {
    case QMetaType::Bool:
        result.vt = VT_BOOL;
        // VARIANT_TRUE is -1, not 1, so the C++ bool cannot be stored as it is.
        result.boolVal = value.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case QMetaType::Int:
        result.vt = VT_I4;
        result.lVal = value.toInt();
        break;
    case QMetaType::UInt:
        result.vt = VT_UI4;
        result.ulVal = value.toUInt();
        break;
    case QMetaType::QString: {
        const QString text = value.toString();
        result.vt = VT_BSTR;
        // The length is passed along, so a text with a null character inside is kept whole;
        // VariantClear frees the string.
        result.bstrVal = SysAllocStringLen(
            reinterpret_cast<const OLECHAR *>(text.utf16()), static_cast<UINT>(text.size()));
        break;
    }
    default:
        break;
    }
    return result;
}

QVariant toQVariant(const VARIANT &value)
{
    // Values passed by reference, as some controls raise their events, are read through.
    VARIANT direct;
    VariantInit(&direct);
    if (FAILED(VariantCopyInd(&direct, const_cast<VARIANT *>(&value))))
        return QVariant();
    QVariant result;
    switch (direct.vt) {
    case VT_BOOL:
        result = direct.boolVal != VARIANT_FALSE;
        break;
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_UI1:
    case VT_UI2: {
        VARIANT number;
        VariantInit(&number);
        // Widens the smaller types to one: a VT_UI1 of 200 becomes the int 200.
        if (SUCCEEDED(VariantChangeType(&number, &direct, 0, VT_I4)))
            result = int(number.lVal);
        break;
    }
    case VT_UI4:
    case VT_UINT:
        result = uint(direct.ulVal);
        break;
    case VT_BSTR:
        result = fromBstr(direct.bstrVal);
        break;
    default:
        break;
    }
    // VariantCopyInd made a copy of its own, strings included, which is freed here once the result
    // is taken.
    VariantClear(&direct);
    return result;
}

QString fromBstr(BSTR text)
{
    return text ? QString::fromWCharArray(text, int(SysStringLen(text))) : QString();
}

} // namespace comVariant
