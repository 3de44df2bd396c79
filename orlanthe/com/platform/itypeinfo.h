#pragma once

#include "orlanthe/com/platform/iunknown.h"

// The part of type information this layer describes: an interface's
// identity and kind, and each method with its parameters and help string.
enum TYPEKIND : std::uint32_t {
    TKIND_ENUM = 0,
    TKIND_RECORD = 1,
    TKIND_MODULE = 2,
    TKIND_INTERFACE = 3,
    TKIND_DISPATCH = 4,
    TKIND_COCLASS = 5,
};

enum : WORD {
    TYPEFLAG_FCANCREATE = 0x2,
    TYPEFLAG_FHIDDEN = 0x10,
    TYPEFLAG_FDUAL = 0x40,
    TYPEFLAG_FNONEXTENSIBLE = 0x80,
    TYPEFLAG_FOLEAUTOMATION = 0x100,
    TYPEFLAG_FDISPATCHABLE = 0x1000,
};

enum : USHORT {
    PARAMFLAG_NONE = 0,
    PARAMFLAG_FIN = 0x1,
    PARAMFLAG_FOUT = 0x2,
    PARAMFLAG_FRETVAL = 0x8,
};

struct TYPEATTR
{
    GUID guid;
    LCID lcid;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    ULONG cbSizeInstance;
};

// One parameter: its automation type (VT_PTR levels are folded into the
// by-reference bit the caller passes) and its direction flags.
struct ELEMDESC
{
    VARTYPE vt;
    USHORT wParamFlags;
};

struct FUNCDESC
{
    MEMBERID memid;
    const ELEMDESC *lprgelemdescParam;
    SHORT cParams;
    ELEMDESC elemdescFunc;
};

class ITypeInfo : public IUnknown
{
public:
    // The structures stay valid until released through the same object.
    virtual HRESULT GetTypeAttr(TYPEATTR **attributes) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR *attributes) = 0;
    virtual HRESULT GetFuncDesc(UINT index, FUNCDESC **description) = 0;
    virtual void ReleaseFuncDesc(FUNCDESC *description) = 0;
    // The member's name followed by its parameters' names.
    virtual HRESULT GetNames(MEMBERID member, BSTR *names, UINT capacity, UINT *count) = 0;
    virtual HRESULT GetIDsOfNames(LPOLESTR *names, UINT count, MEMBERID *ids) = 0;
    // member -1 (MEMBERID_NIL) describes the type itself. Null out
    // pointers are skipped.
    virtual HRESULT GetDocumentation(MEMBERID member, BSTR *name, BSTR *documentation,
                                     DWORD *helpContext, BSTR *helpFile) = 0;

protected:
    ~ITypeInfo() = default;
};

constexpr MEMBERID MEMBERID_NIL = -1;
