#pragma once

#include "orlanthe/com/platform/comapi.h"
#include "orlanthe/com/platform/comtypes.h"

class IUnknown;
class IDispatch;

// The automation value: a type code, three reserved words and an 8-byte
// payload, 16 bytes with 4-byte packing so that records built on it keep
// their documented layout. Pointers fit the payload on x86-64.
#pragma pack(push, 4)
struct VARIANT
{
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        DATE date;
        BSTR bstrVal;
        IUnknown *punkVal;
        IDispatch *pdispVal;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        BYTE *pbVal;
        SHORT *piVal;
        LONG *plVal;
        LONGLONG *pllVal;
        float *pfltVal;
        double *pdblVal;
        VARIANT_BOOL *pboolVal;
        DATE *pdate;
        BSTR *pbstrVal;
        IUnknown **ppunkVal;
        IDispatch **ppdispVal;
        VARIANT *pvarVal;
        CHAR *pcVal;
        USHORT *puiVal;
        ULONG *pulVal;
        ULONGLONG *pullVal;
        INT *pintVal;
        UINT *puintVal;
        void *byref;
    };
};
#pragma pack(pop)
using VARIANTARG = VARIANT;

static_assert(sizeof(VARIANT) == 16, "VARIANT is 16 bytes");
static_assert(alignof(VARIANT) == 4, "VARIANT has 4-byte packing");

// Empty (VT_EMPTY) without looking at what was there.
KORVEX_COM_API void VariantInit(VARIANT *value);
// Frees what the value owns (a string, a reference) and leaves it empty.
// A by-reference value owns nothing. E_INVALIDARG for a null pointer,
// DISP_E_BADVARTYPE for a type code this layer does not know (the value is
// then left as it was).
KORVEX_COM_API HRESULT VariantClear(VARIANT *value);
// Clears dest and makes it an independent copy of source: a string is
// duplicated, an interface gains a reference.
KORVEX_COM_API HRESULT VariantCopy(VARIANT *dest, const VARIANT *source);
// Converts source into dest (which may be the same value). This layer
// converts to VT_R8 and to the type the value already has; a by-reference
// value is read through its pointer. DISP_E_TYPEMISMATCH when the value has
// no number (null, an interface, a text that is not a number),
// DISP_E_BADVARTYPE for an unknown type code. On failure dest is unchanged.
KORVEX_COM_API HRESULT VariantChangeType(VARIANT *dest, const VARIANT *source, USHORT flags, VARTYPE type);
