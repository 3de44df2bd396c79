#pragma once

#include "orlanthe/com/platform/comapi.h"
#include "orlanthe/com/platform/comtypes.h"

// Automation strings: UTF-16 code units preceded by their length in bytes
// (32 bits) and followed by a 0 unit; the pointer points at the first unit.
// A null BSTR is a valid empty string everywhere.

// A copy of the NUL-terminated text; null for a null text.
KORVEX_COM_API BSTR SysAllocString(const OLECHAR *text);
// A string of length units, copied from text when it is not null (else the
// units are zero). Null when the length cannot be represented or memory runs out.
KORVEX_COM_API BSTR SysAllocStringLen(const OLECHAR *text, UINT length);
KORVEX_COM_API void SysFreeString(BSTR text);
// Length in units; 0 for null.
KORVEX_COM_API UINT SysStringLen(BSTR text);
KORVEX_COM_API UINT SysStringByteLen(BSTR text);
