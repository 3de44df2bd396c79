#pragma once

#include "orlanthe/com/platform/comapi.h"
#include "orlanthe/com/platform/comtypes.h"

#include <string>

// A 16-byte class, interface or library identifier.
struct GUID
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID &;
using REFCLSID = const CLSID &;
using REFGUID = const GUID &;

inline bool operator==(const GUID &a, const GUID &b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline bool operator!=(const GUID &a, const GUID &b) { return !(a == b); }

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, as the registry
// keys spell it.
KORVEX_COM_API std::string guidToString(const GUID &guid);
// Reads the braced form (either case); false for anything else.
KORVEX_COM_API bool guidFromString(const std::string &text, GUID &guid);

// The identifiers of the standard interfaces this layer defines.
extern KORVEX_COM_API const IID IID_NULL;
extern KORVEX_COM_API const IID IID_IUnknown;
extern KORVEX_COM_API const IID IID_IDispatch;
extern KORVEX_COM_API const IID IID_IClassFactory;
extern KORVEX_COM_API const IID IID_ITypeInfo;
extern KORVEX_COM_API const IID IID_IConnectionPointContainer;
extern KORVEX_COM_API const IID IID_IConnectionPoint;
extern KORVEX_COM_API const IID IID_IEnumConnections;
extern KORVEX_COM_API const IID IID_IEnumConnectionPoints;
extern KORVEX_COM_API const IID IID_IErrorInfo;
extern KORVEX_COM_API const IID IID_ICreateErrorInfo;
extern KORVEX_COM_API const IID IID_ISupportErrorInfo;
extern KORVEX_COM_API const IID IID_IProvideClassInfo;
extern KORVEX_COM_API const IID IID_IMarshal;
