/*
 * Supplies the four IDispatch methods for a class that implements I, so the class itself writes
 * only I's own methods. Each request about names, types or calls goes to the static functions of
 * DispatchInvoker, together with what DispatchTable<I> returns; the locale arguments are ignored.
 * No state is kept here.
 */
#pragma once

#include "orlanthe/com/server/dispatchinvoker.h"
#include "orlanthe/com/server/typelibrary.h"

// IDispatch of an interface I answered from the type library description.
// DispatchTable<I> (dispatchtables.h) gives the description and the calls.
template <class I>
struct DispatchTable;

template <class I>
class DualInterface : public I
{
public:
    HRESULT GetTypeInfoCount(UINT *count) override
    {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo **info) override
    {
        return DispatchInvoker::typeInfo(DispatchTable<I>::info(), index, info);
    }
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR *names, UINT count, LCID, DISPID *ids) override
    {
        return DispatchInvoker::getIDsOfNames(DispatchTable<I>::info(), iid, names, count, ids);
    }
    HRESULT Invoke(DISPID member, REFIID iid, LCID, WORD flags, DISPPARAMS *params, VARIANT *result,
                   EXCEPINFO *exception, UINT *argumentError) override
    {
        return DispatchInvoker::invoke(DispatchTable<I>::info(), DispatchTable<I>::calls(),
                                       static_cast<I *>(this), member, iid, flags, params, result, exception,
                                       argumentError);
    }

protected:
    // Protected and not virtual, so outside code cannot delete an object through this type.
    ~DualInterface() = default;
};
