/*
 * Moves the arguments of one Invoke call between the caller's DISPPARAMS and typed slots, one slot
 * per declared parameter. prepare must succeed first: it finds each argument and fills the [in]
 * slots. The method then reads and writes the slots, and commit passes the [out] ones back.
 * Strings and nodes a method writes belong to their slot until commit moves them on or releases
 * them, while [in] strings stay the caller's.
 */
#include "orlanthe/com/server/dispatcharguments.h"

#include "orlanthe/com/platform/bstr.h"
#include "orlanthe/com/server/orlanthelib.h"
#include "orlanthe/com/server/typelibrary.h"

// The slots are sized once and not resized, so the pointers given out by outLong and its siblings
// stay valid through the call. Their index is the place in method.params, not in DISPPARAMS.
DispatchArguments::DispatchArguments(const MethodInfo &method, DISPPARAMS *params)
    : method_(method), params_(params), slots_(method.params.size())
{
}

bool DispatchArguments::isOut(USHORT flags)
{
    return (flags & PARAMFLAG_FOUT) != 0;
}

HRESULT DispatchArguments::prepare(UINT *argumentError)
{
    UINT expected = 0;
    // A retval is not passed in DISPPARAMS but through Invoke's result, so it does not count.
    for (const ParamInfo &p : method_.params)
        if (!(p.flags & PARAMFLAG_FRETVAL))
            ++expected;
    const UINT given = params_ ? params_->cArgs : 0;
    if (params_ && params_->cNamedArgs > 0)
        return DISP_E_NONAMEDARGS;
    if (given != expected)
        return DISP_E_BADPARAMCOUNT;
    if (given > 0 && !params_->rgvarg)
        return E_INVALIDARG;

    UINT position = 0;
    for (std::size_t i = 0; i < method_.params.size(); ++i) {
        const ParamInfo &param = method_.params[i];
        if (param.flags & PARAMFLAG_FRETVAL)
            continue;
        // With two arguments given, the first parameter reads rgvarg[1] and the second rgvarg[0].
        // position counts the parameters passed, so a retval in the list does not shift the
        // others.
        const UINT rgIndex = given - 1 - position++;
        Slot &slot = slots_[i];
        slot.source = &params_->rgvarg[rgIndex];
        HRESULT hr;
        if (isOut(param.flags)) {
            const VARTYPE vt = slot.source->vt;
            // The caller's reference must have exactly the declared type or point to a VARIANT,
            // which can take the value with its type code. VT_PTR is excluded from the second form
            // because store has no case for it.
            const bool matches = vt == (VT_BYREF | param.type) || (param.type != VT_PTR && vt == (VT_BYREF | VT_VARIANT));
            hr = matches && slot.source->byref ? S_OK : DISP_E_TYPEMISMATCH;
        } else {
            hr = prepareIn(slot, param.type);
        }
        if (FAILED(hr)) {
            if (argumentError)
                *argumentError = rgIndex;
            return hr;
        }
    }
    return S_OK;
}

HRESULT DispatchArguments::prepareIn(Slot &slot, VARTYPE type)
{
    const VARIANT *value = slot.source;
    if (value->vt == (VT_BYREF | VT_VARIANT)) {
        if (!value->pvarVal)
            return DISP_E_TYPEMISMATCH;
        value = value->pvarVal;
    }
    switch (type) {
    case VT_VARIANT:
        // Copied bit by bit without a new reference or string, so it must not be cleared here.
        slot.variant = *value;
        return S_OK;
    case VT_BSTR:
        if (value->vt == VT_BSTR)
            slot.text = value->bstrVal;
        else if (value->vt == (VT_BYREF | VT_BSTR) && value->pbstrVal)
            slot.text = *value->pbstrVal;
        else
            return DISP_E_TYPEMISMATCH;
        return S_OK;
    case VT_I4:
    case VT_BOOL: {
        VARIANT converted;
        VariantInit(&converted);
        const HRESULT hr = VariantChangeType(&converted, value, 0, type);
        // Overflow is passed on unchanged, so the caller can tell a number out of range from a
        // wrong type; other conversion failures become DISP_E_TYPEMISMATCH.
        if (hr == DISP_E_OVERFLOW)
            return hr;
        if (FAILED(hr))
            return DISP_E_TYPEMISMATCH;
        if (type == VT_I4)
            slot.longValue = converted.lVal;
        else
            slot.boolValue = converted.boolVal;
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

void DispatchArguments::store(Slot &slot, VARTYPE type, VARIANT &target)
{
    // Frees what the target held, so it must be an initialized VARIANT. Strings and nodes are then
    // moved, and the slot is set to null so that commit does not free them a second time.
    VariantClear(&target);
    target.vt = type;
    switch (type) {
    case VT_I4: target.lVal = slot.longValue; break;
    case VT_BOOL: target.boolVal = slot.boolValue; break;
    case VT_BSTR: target.bstrVal = slot.text; slot.text = nullptr; break;
    case VT_UI4: target.ulVal = slot.uint32Value; break;
    case VT_UI8: target.ullVal = slot.uint64Value; break;
    case VT_R8: target.dblVal = slot.doubleValue; break;
    case VT_DISPATCH: target.pdispVal = slot.node; slot.node = nullptr; break;
    default: target.vt = VT_EMPTY; break;
    }
}

void DispatchArguments::commit(VARIANT *result)
{
    for (std::size_t i = 0; i < method_.params.size(); ++i) {
        const ParamInfo &param = method_.params[i];
        // Passing over the [in] slots also keeps the cleanup below from freeing strings borrowed
        // from the caller. A retval must therefore carry PARAMFLAG_FOUT as well to be handed back.
        if (!isOut(param.flags))
            continue;
        Slot &slot = slots_[i];
        // Tested before slot.source is used, because prepare leaves source null for a retval.
        if (param.flags & PARAMFLAG_FRETVAL) {
            if (result)
                store(slot, param.type, *result);
        } else if (slot.source->vt == (VT_BYREF | VT_VARIANT)) {
            store(slot, param.type, *slot.source->pvarVal);
        } else {
            // Writes straight through the typed pointer that prepare matched against param.type.
            // Unlike store, this does not free what the caller's storage held before.
            switch (param.type) {
            case VT_I4: *slot.source->plVal = slot.longValue; break;
            case VT_BOOL: *slot.source->pboolVal = slot.boolValue; break;
            case VT_BSTR: *slot.source->pbstrVal = slot.text; slot.text = nullptr; break;
            case VT_UI4: *slot.source->pulVal = slot.uint32Value; break;
            case VT_UI8: *slot.source->pullVal = slot.uint64Value; break;
            case VT_R8: *slot.source->pdblVal = slot.doubleValue; break;
            case VT_DISPATCH: *slot.source->ppdispVal = slot.node; slot.node = nullptr; break;
            case VT_PTR: *static_cast<TComTagRefference2 **>(slot.source->byref) = slot.records; break;
            default: break;
            }
        }
        // A retval the caller gave no room for is not leaked.
        SysFreeString(slot.text);
        slot.text = nullptr;
        if (slot.node)
            slot.node->Release();
        slot.node = nullptr;
    }
}
