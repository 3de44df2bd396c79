#pragma once

#include "orlanthe/com/platform/idispatch.h"
#include "orlanthe/com/server/dispatcharguments.h"

struct InterfaceInfo;

// Late binding over the type library description: names to DISPIDs and
// Invoke to the interface's own methods through a table of calls, one per
// method in the description's order.
class DispatchInvoker
{
public:
    using Call = HRESULT (*)(IUnknown *self, DispatchArguments &arguments);

    static HRESULT getIDsOfNames(const InterfaceInfo &info, REFIID iid, LPOLESTR *names, UINT count, DISPID *ids);
    static HRESULT invoke(const InterfaceInfo &info, const Call *calls, IUnknown *self, DISPID member, REFIID iid,
                          WORD flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *exception, UINT *argumentError);
    // The type information object of an interface (GetTypeInfo).
    static HRESULT typeInfo(const InterfaceInfo &info, UINT index, ITypeInfo **out);
    // Case-insensitive (ASCII) comparison of a caller's name with ours.
    static bool sameName(LPCOLESTR name, const char *ours);
};
