/*
 * Implements the IDispatch calls for an interface described by an InterfaceInfo. getIDsOfNames
 * turns names into ids, and invoke finds the method by id, has DispatchArguments check the
 * arguments, calls the matching function and hands the results back. The class keeps no state of
 * its own; the interface description and the call table come in with each call.
 */
#include "orlanthe/com/server/dispatchinvoker.h"

#include "orlanthe/com/platform/errorinfo.h"
#include "orlanthe/com/server/comobjectroot.h"
#include "orlanthe/com/server/typeinfoobject.h"
#include "orlanthe/com/server/typelibrary.h"

namespace {

char16_t foldCase(char16_t c)
{
    // Folds the letters A to Z only, so other characters must match exactly.
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

} // namespace

bool DispatchInvoker::sameName(LPCOLESTR name, const char *ours)
{
    if (!name)
        return false;
    std::size_t i = 0;
    for (; ours[i]; ++i) {
        // The test for the end of name comes first, so a name shorter than ours is not read past
        // its terminator. The cast through unsigned char keeps bytes above 127 from being
        // sign-extended.
        if (!name[i] || foldCase(name[i]) != foldCase(char16_t(static_cast<unsigned char>(ours[i]))))
            return false;
    }
    return name[i] == 0;
}

HRESULT DispatchInvoker::getIDsOfNames(const InterfaceInfo &info, REFIID iid, LPOLESTR *names, UINT count, DISPID *ids)
{
    if (iid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (count == 0)
        return S_OK;
    if (!names || !ids)
        return E_POINTER;
    // Set before any lookup, so that names left unresolved show DISPID_UNKNOWN even when the call
    // fails.
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    const MethodInfo *found = nullptr;
    for (const MethodInfo &m : info.methods)
        if (sameName(names[0], m.name))
            found = &m;
    if (!found)
        return DISP_E_UNKNOWNNAME;
    ids[0] = found->id;
    HRESULT hr = S_OK;
    // Parameter names give their places in the parameter list.
    for (UINT i = 1; i < count; ++i) {
        // The place counts from 0 in declaration order. One unknown parameter name does not stop
        // the rest from being resolved, but the call then reports DISP_E_UNKNOWNNAME.
        for (std::size_t p = 0; p < found->params.size(); ++p)
            if (sameName(names[i], found->params[p].name))
                ids[i] = DISPID(p);
        if (ids[i] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT DispatchInvoker::invoke(const InterfaceInfo &info, const Call *calls, IUnknown *self, DISPID member, REFIID iid,
                                WORD flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *exception,
                                UINT *argumentError)
{
    if (iid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    const MethodInfo *method = info.method(member);
    if (!method || !(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    DispatchArguments arguments(*method, params);
    const HRESULT prepared = arguments.prepare(argumentError);
    if (FAILED(prepared))
        return prepared;
    // The method's place in info.methods selects its function, so calls must list the functions in
    // the same order, one for each method.
    const HRESULT hr = calls[method - info.methods.data()](self, arguments);
    arguments.commit(result);
    if (SUCCEEDED(hr))
        return hr;
    // A failing method reaches a late-bound caller as an exception whose
    // code is the method's HRESULT and whose text is the thread's error.
    if (exception) {
        *exception = EXCEPINFO{};
        exception->scode = hr;
        IErrorInfo *error = nullptr;
        // Without an error object the texts stay null and scode alone tells the failure.
        if (GetErrorInfo(0, &error) == S_OK && error) {
            error->GetSource(&exception->bstrSource);
            error->GetDescription(&exception->bstrDescription);
            error->GetHelpFile(&exception->bstrHelpFile);
            error->GetHelpContext(&exception->dwHelpContext);
            error->Release();
        }
    }
    // Returned even when exception is null, in which case the method's own HRESULT does not reach
    // the caller.
    return DISP_E_EXCEPTION;
}

HRESULT DispatchInvoker::typeInfo(const InterfaceInfo &info, UINT index, ITypeInfo **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Each interface has a single type description, at index 0.
    if (index != 0)
        return DISP_E_BADINDEX;
    return TypeInfoObject::create(info, out);
}
