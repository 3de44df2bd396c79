/*
 * Declares a read-only COM view of one InterfaceInfo, made through create and queried through
 * ITypeInfo.
 */
#pragma once

#include "orlanthe/com/platform/itypeinfo.h"
#include "orlanthe/com/server/comobjectroot.h"

struct InterfaceInfo;

// The type information of one interface of the description, as
// GetTypeInfo hands it out.
class TypeInfoObject final : public ComObjectRoot, public ITypeInfo
{
public:
    // On failure out is left as it was.
    static HRESULT create(const InterfaceInfo &info, ITypeInfo **out);
    explicit TypeInfoObject(IUnknown *outer) : ComObjectRoot(outer) {}

    KORVEX_COM_DELEGATING_UNKNOWN

    HRESULT GetTypeAttr(TYPEATTR **attributes) override;
    // Takes only what GetTypeAttr returned, since it uses delete.
    void ReleaseTypeAttr(TYPEATTR *attributes) override;
    HRESULT GetFuncDesc(UINT index, FUNCDESC **description) override;
    // Frees the parameter array along with the description.
    void ReleaseFuncDesc(FUNCDESC *description) override;
    HRESULT GetNames(MEMBERID member, BSTR *names, UINT capacity, UINT *count) override;
    HRESULT GetIDsOfNames(LPOLESTR *names, UINT count, MEMBERID *ids) override;
    HRESULT GetDocumentation(MEMBERID member, BSTR *name, BSTR *documentation, DWORD *helpContext,
                             BSTR *helpFile) override;

protected:
    IUnknown *findInterface(REFIID iid) override;

private:
    // Not owned. Null until create sets it, and read without a check.
    const InterfaceInfo *info_ = nullptr;
};
