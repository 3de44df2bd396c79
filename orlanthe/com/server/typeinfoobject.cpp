/*
 * Answers a host's questions about one interface by reading its entry in the type library tables.
 * create makes an object and ties it to an InterfaceInfo; the queries then read through that
 * pointer, so an object must not be used before it is set. Descriptions are made with new for each
 * call and go back through the matching Release method, while names and help texts are BSTRs the
 * caller frees.
 */
#include "orlanthe/com/server/typeinfoobject.h"

#include "orlanthe/com/platform/ansitext.h"
#include "orlanthe/com/server/dispatchinvoker.h"
#include "orlanthe/com/server/typelibrary.h"

HRESULT TypeInfoObject::create(const InterfaceInfo &info, ITypeInfo **out)
{
    ITypeInfo *object = nullptr;
    const HRESULT hr = ComObjectRoot::createInstance<TypeInfoObject>(nullptr, IID_ITypeInfo, reinterpret_cast<void **>(&object));
    if (FAILED(hr))
        return hr;
    // The downcast is valid because findInterface hands out the ITypeInfo base of this same class.
    // Only the address is kept, so info must outlive the object.
    static_cast<TypeInfoObject *>(object)->info_ = &info;
    *out = object;
    return S_OK;
}

IUnknown *TypeInfoObject::findInterface(REFIID iid)
{
    return iid == IID_ITypeInfo ? static_cast<ITypeInfo *>(this) : nullptr;
}

HRESULT TypeInfoObject::GetTypeAttr(TYPEATTR **attributes)
{
    if (!attributes)
        return E_POINTER;
    auto *a = new (std::nothrow) TYPEATTR{};
    if (!a)
        return E_OUTOFMEMORY;
    a->guid = *info_->iid;
    a->lcid = 0;
    a->typekind = info_->kind;
    a->cFuncs = WORD(info_->methods.size());
    a->wTypeFlags = info_->flags;
    a->wMajorVerNum = OrlantheTypeLibrary::majorVersion();
    a->wMinorVerNum = OrlantheTypeLibrary::minorVersion();
    *attributes = a;
    return S_OK;
}

void TypeInfoObject::ReleaseTypeAttr(TYPEATTR *attributes)
{
    delete attributes;
}

HRESULT TypeInfoObject::GetFuncDesc(UINT index, FUNCDESC **description)
{
    if (!description)
        return E_POINTER;
    // index is a position, not a DISPID: index 0 of IKorvexObject gives AddPLC_IP, whose id is 1.
    if (index >= info_->methods.size())
        return TYPE_E_ELEMENTNOTFOUND;
    const MethodInfo &m = info_->methods[index];
    // The extra element gives even a method without parameters a non-empty array; cParams leaves
    // it out.
    auto *params = new (std::nothrow) ELEMDESC[m.params.size() + 1];
    auto *d = new (std::nothrow) FUNCDESC{};
    if (!params || !d) {
        delete[] params;
        delete d;
        return E_OUTOFMEMORY;
    }
    for (std::size_t i = 0; i < m.params.size(); ++i)
        params[i] = ELEMDESC{m.params[i].type, m.params[i].flags};
    d->memid = m.id;
    d->lprgelemdescParam = params;
    d->cParams = SHORT(m.params.size());
    // Each method is described as returning HRESULT; a retval such as WriteTag's ActionResult
    // stays among the parameters.
    d->elemdescFunc = ELEMDESC{VT_HRESULT, PARAMFLAG_NONE};
    *description = d;
    return S_OK;
}

void TypeInfoObject::ReleaseFuncDesc(FUNCDESC *description)
{
    if (!description)
        return;
    delete[] description->lprgelemdescParam;
    delete description;
}

HRESULT TypeInfoObject::GetNames(MEMBERID member, BSTR *names, UINT capacity, UINT *count)
{
    if (!names || !count)
        return E_POINTER;
    *count = 0;
    const MethodInfo *m = info_->method(member);
    if (!m)
        return TYPE_E_ELEMENTNOTFOUND;
    if (capacity > 0)
        names[(*count)++] = AnsiText::toBstr(m->name);
    // With room for 2, WriteTag yields "WriteTag" and "Unique" and a count of 2; further names are
    // left out without an error.
    for (const ParamInfo &p : m->params) {
        if (*count >= capacity)
            break;
        names[(*count)++] = AnsiText::toBstr(p.name);
    }
    return S_OK;
}

HRESULT TypeInfoObject::GetIDsOfNames(LPOLESTR *names, UINT count, MEMBERID *ids)
{
    // IID_NULL fills the reserved IID argument, which ITypeInfo's form of the call lacks.
    return DispatchInvoker::getIDsOfNames(*info_, IID_NULL, names, count, ids);
}

HRESULT TypeInfoObject::GetDocumentation(MEMBERID member, BSTR *name, BSTR *documentation, DWORD *helpContext,
                                         BSTR *helpFile)
{
    const char *itsName = info_->name;
    const char *help = nullptr;
    // MEMBERID_NIL asks about the interface itself, which has a name but no help text.
    if (member != MEMBERID_NIL) {
        const MethodInfo *m = info_->method(member);
        if (!m)
            return TYPE_E_ELEMENTNOTFOUND;
        itsName = m->name;
        help = m->help;
    }
    if (name)
        *name = AnsiText::toBstr(itsName);
    if (documentation)
        *documentation = help ? AnsiText::toBstr(help) : nullptr;
    if (helpContext)
        *helpContext = 0;
    if (helpFile)
        *helpFile = nullptr;
    return S_OK;
}
