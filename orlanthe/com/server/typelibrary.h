#pragma once

#include "orlanthe/com/platform/guid.h"
#include "orlanthe/com/platform/itypeinfo.h"

#include <vector>

// Our description of the Orlanthe type library: what a compiled type
// library would carry, kept as tables that the dispatch code, the type
// information objects and the registration read.

// A parameter's type as a host passes it to Invoke: VT_I4, VT_BSTR, VT_BOOL,
// VT_VARIANT, VT_UI4, VT_UI8, VT_R8, VT_DISPATCH (a node interface) or
// VT_PTR (the record array).
struct ParamInfo
{
    const char *name;
    VARTYPE type;
    USHORT flags;
};

struct MethodInfo
{
    const char *name;
    DISPID id;
    std::vector<ParamInfo> params;
    // UTF-8; null when the method has none.
    const char *help;
};

struct InterfaceInfo
{
    const char *name;
    const IID *iid;
    TYPEKIND kind;
    WORD flags;
    std::vector<MethodInfo> methods;

    const MethodInfo *method(DISPID id) const;
};

struct CoclassInfo
{
    const char *name;
    const CLSID *clsid;
    const InterfaceInfo *defaultInterface;
    // The default source interface, or null.
    const InterfaceInfo *source;
};

struct RecordFieldInfo
{
    const char *name;
    VARTYPE type;
    unsigned offset;
};

struct RecordInfo
{
    const char *name;
    unsigned size;
    unsigned packing;
    std::vector<RecordFieldInfo> fields;
};

// One entry of the library in its stored order.
struct LibraryItem
{
    TYPEKIND kind;
    const char *name;
};

class OrlantheTypeLibrary
{
public:
    static const char *name() { return "OrlantheLib"; }
    static const GUID &libid();
    static WORD majorVersion() { return 1; }
    static WORD minorVersion() { return 0; }
    static LCID locale() { return 0x0409; }
    // The standard OLE library that IDispatch comes from.
    static const GUID &importedLibrary();

    static const std::vector<LibraryItem> &items();
    static const std::vector<InterfaceInfo> &interfaces();
    static const std::vector<CoclassInfo> &coclasses();
    static const RecordInfo &record();
    // The interface or dispinterface with that IID, or null.
    static const InterfaceInfo *find(REFIID iid);
};
