/*
 * Initialises, clears, copies and converts VARIANT values. The type tag decides who owns what: a
 * plain string or interface pointer belongs to the value, while a by-reference one only points at
 * storage held elsewhere. Conversions pass through a double obtained by numberOf(). Copy and
 * conversion build their result completely before clearing the destination, so a failure up to
 * then leaves it as it was.
 */
#include "orlanthe/com/platform/variant.h"

#include "orlanthe/com/platform/ansitext.h"
#include "orlanthe/com/platform/bstr.h"
#include "orlanthe/com/platform/iunknown.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool isKnownScalar(VARTYPE type)
{
    switch (type) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8:
    case VT_CY: case VT_DATE: case VT_BSTR: case VT_DISPATCH: case VT_ERROR:
    case VT_BOOL: case VT_UNKNOWN: case VT_I1: case VT_UI1: case VT_UI2:
    case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
        return true;
    default:
        return false;
    }
}

bool isKnown(VARTYPE type)
{
    if (type & VT_BYREF) {
        const VARTYPE base = type & ~VT_BYREF;
        // VT_VARIANT is accepted only by reference, while VT_EMPTY and VT_NULL have no data to
        // refer to.
        return base == VT_VARIANT || (isKnownScalar(base) && base != VT_EMPTY && base != VT_NULL);
    }
    return isKnownScalar(type);
}

// The text as a decimal number, blanks around it allowed; nothing else.
bool parseNumber(BSTR text, double &out)
{
    const std::string narrow = AnsiText::fromBstr(text);
    std::size_t begin = narrow.find_first_not_of(" \t");
    std::size_t end = narrow.find_last_not_of(" \t");
    if (begin == std::string::npos)
        return false;
    const char *first = narrow.data() + begin;
    const char *last = narrow.data() + end + 1;
    // std::from_chars does not accept a leading plus sign, so it is skipped here.
    if (*first == '+')
        ++first;
    const auto result = std::from_chars(first, last, out);
    // The number must reach the last non-blank character: " +12.5 " gives 12.5, but "12 kg" fails.
    return result.ec == std::errc() && result.ptr == last;
}

// The numeric value of a value (through its reference), or the reason why
// it has none.
HRESULT numberOf(const VARIANT &v, double &out)
{
    const bool ref = (v.vt & VT_BYREF) != 0;
    switch (v.vt & ~VT_BYREF) {
    case VT_EMPTY: out = 0; return S_OK;
    case VT_I1: out = ref ? *v.pcVal : v.cVal; return S_OK;
    case VT_UI1: out = ref ? *v.pbVal : v.bVal; return S_OK;
    case VT_I2: out = ref ? *v.piVal : v.iVal; return S_OK;
    case VT_UI2: out = ref ? *v.puiVal : v.uiVal; return S_OK;
    case VT_I4: case VT_INT: case VT_ERROR: out = ref ? *v.plVal : v.lVal; return S_OK;
    case VT_UI4: case VT_UINT: out = ref ? *v.pulVal : v.ulVal; return S_OK;
    // Integers of 64 bits beyond 2^53 may lose low digits in a double.
    case VT_I8: out = double(ref ? *v.pllVal : v.llVal); return S_OK;
    case VT_UI8: out = double(ref ? *v.pullVal : v.ullVal); return S_OK;
    case VT_R4: out = ref ? *v.pfltVal : v.fltVal; return S_OK;
    case VT_R8: out = ref ? *v.pdblVal : v.dblVal; return S_OK;
    case VT_DATE: out = ref ? *v.pdate : v.date; return S_OK;
    // Currency is an integer count of ten-thousandths: 12500 stands for 1.25.
    case VT_CY: out = double(ref ? *v.pllVal : v.llVal) / 10000.0; return S_OK;
    // True counts as -1, so converting it to VT_I4 gives -1, not 1.
    case VT_BOOL: out = (ref ? *v.pboolVal : v.boolVal) ? -1.0 : 0.0; return S_OK;
    case VT_BSTR: return parseNumber(ref ? *v.pbstrVal : v.bstrVal, out) ? S_OK : DISP_E_TYPEMISMATCH;
    case VT_VARIANT:
        // Follows a reference to another VARIANT, which may itself be a reference.
        if (ref && v.pvarVal)
            return numberOf(*v.pvarVal, out);
        return DISP_E_BADVARTYPE;
    case VT_NULL: case VT_DISPATCH: case VT_UNKNOWN:
        return DISP_E_TYPEMISMATCH;
    default:
        return DISP_E_BADVARTYPE;
    }
}

} // namespace

void VariantInit(VARIANT *value)
{
    if (!value)
        return;
    std::memset(value, 0, sizeof *value);
}

HRESULT VariantClear(VARIANT *value)
{
    if (!value)
        return E_INVALIDARG;
    if (!isKnown(value->vt))
        return DISP_E_BADVARTYPE;
    // The comparisons use the whole tag, so by-reference values match neither branch and what they
    // point at is not freed.
    if (value->vt == VT_BSTR)
        SysFreeString(value->bstrVal);
    else if ((value->vt == VT_UNKNOWN || value->vt == VT_DISPATCH) && value->punkVal)
        value->punkVal->Release();
    // Resetting to zero makes a second clear harmless.
    VariantInit(value);
    return S_OK;
}

HRESULT VariantCopy(VARIANT *dest, const VARIANT *source)
{
    if (!dest || !source)
        return E_INVALIDARG;
    if (!isKnown(source->vt))
        return DISP_E_BADVARTYPE;
    if (dest == source)
        return S_OK;
    // Starts as a bitwise copy; strings and interface pointers then need ownership of their own.
    VARIANT copy = *source;
    if (source->vt == VT_BSTR && source->bstrVal) {
        // The explicit length keeps null characters inside the string.
        copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
        // The reference is taken before dest is cleared, since dest may hold the last one to the
        // same object.
        source->punkVal->AddRef();
    }
    const HRESULT cleared = VariantClear(dest);
    if (FAILED(cleared)) {
        // Gives back the new string or reference when dest has an unknown type and cannot be
        // cleared.
        VariantClear(&copy);
        return cleared;
    }
    *dest = copy;
    return S_OK;
}

// Converts to VT_R8, VT_I4 or VT_BOOL; an identical type is simply copied.
HRESULT VariantChangeType(VARIANT *dest, const VARIANT *source, USHORT flags, VARTYPE type)
{
    if (!dest || !source)
        return E_INVALIDARG;
    if (!isKnown(source->vt))
        return DISP_E_BADVARTYPE;
    if (type == source->vt)
        return VariantCopy(dest, source);

    VARIANT result;
    VariantInit(&result);
    double number = 0;
    switch (type) {
    case VT_R8: {
        const HRESULT hr = numberOf(*source, number);
        if (FAILED(hr))
            return hr;
        result.vt = VT_R8;
        result.dblVal = number;
        break;
    }
    case VT_I4: {
        const HRESULT hr = numberOf(*source, number);
        if (FAILED(hr))
            return hr;
        // Halves round to even, as automation conversions do.
        const double rounded = std::nearbyint(number);
        // Checked after rounding: 2147483647.5 becomes 2147483648 and overflows. The negated form
        // also rejects NaN, for which both comparisons are false.
        if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
            return DISP_E_OVERFLOW;
        result.vt = VT_I4;
        result.lVal = LONG(rounded);
        break;
    }
    case VT_BOOL: {
        const HRESULT hr = numberOf(*source, number);
        if (FAILED(hr))
            return hr;
        result.vt = VT_BOOL;
        // No rounding takes place here, so 0.4 is true.
        result.boolVal = number != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    }
    default:
        // Tells a known type that is not a supported target, such as VT_BSTR for a number, from an
        // unknown one.
        return isKnown(type) ? DISP_E_TYPEMISMATCH : DISP_E_BADVARTYPE;
    }
    // The source is read before dest is cleared: they may be the same value.
    const HRESULT cleared = VariantClear(dest);
    // The result holds only a number, so nothing has to be released on this path.
    if (FAILED(cleared))
        return cleared;
    *dest = result;
    return S_OK;
}
