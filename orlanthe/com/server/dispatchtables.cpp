/*
 * Adapts late-bound calls to the five dispatchable interfaces of the library. For each interface,
 * info() looks up its type library description and calls() returns an array of small functions
 * that unpack the arguments and call the real method. DualInterface hands both to DispatchInvoker,
 * which works from the description and the array together, so the two have to agree entry for
 * entry. The arrays are built on first use and shared by all objects.
 */
#include "orlanthe/com/server/dispatchtables.h"

namespace {

template <class I>
I *as(IUnknown *self)
{
    return static_cast<I *>(self);
}

using A = DispatchArguments;

// The result of find is dereferenced at once, so an interface may have a DispatchTable only if the
// type library description lists its IID.
const InterfaceInfo &described(REFIID iid)
{
    return *OrlantheTypeLibrary::find(iid);
}

} // namespace

const InterfaceInfo &DispatchTable<IKorvexObject>::info() { return described(IID_IKorvexObject); }
const DispatchInvoker::Call *DispatchTable<IKorvexObject>::calls()
{
    // Lambdas without captures convert to plain function pointers, so the object has to arrive as
    // the first parameter. A method without parameters leaves its argument reader unnamed.
    static const DispatchInvoker::Call table[] = {
        [](IUnknown *s, A &a) { return as<IKorvexObject>(s)->AddPLC_IP(a.inBstr(0)); },
        [](IUnknown *s, A &) { return as<IKorvexObject>(s)->StartPLCConnection(); },
        [](IUnknown *s, A &a) { return as<IKorvexObject>(s)->ConnectToMasterOnly(a.inBool(0)); },
        [](IUnknown *s, A &a) { return as<IKorvexObject>(s)->SetCorbaInitPort(a.inLong(0)); },
        [](IUnknown *s, A &) { return as<IKorvexObject>(s)->StopPLCConnection(); },
    };
    return table;
}

const InterfaceInfo &DispatchTable<ITagConnector>::info() { return described(IID_ITagConnector); }
const DispatchInvoker::Call *DispatchTable<ITagConnector>::calls()
{
    // The index given to a reader is the parameter's place in the method's declaration, counted
    // from 0 at the left, and in or out follows its direction. For WriteTag, Unique is 0, Value is
    // 1 and ActionResult is 2; WriteTag itself is entry 5 of this array.
    static const DispatchInvoker::Call table[] = {
        [](IUnknown *s, A &a) { return as<ITagConnector>(s)->SubscribeOnTag(a.inLong(0), a.inBstr(1), a.outBool(2)); },
        [](IUnknown *s, A &a) { return as<ITagConnector>(s)->UnsubscribeTag(a.inLong(0), a.inBstr(1), a.outBool(2)); },
        [](IUnknown *s, A &a) { return as<ITagConnector>(s)->ActivateCollection(a.inLong(0)); },
        [](IUnknown *s, A &a) { return as<ITagConnector>(s)->DeactivateCollection(a.inLong(0)); },
        [](IUnknown *s, A &a) {
            return as<ITagConnector>(s)->GetChangedTags(a.inLong(0), a.outLong(1), a.outRecords(2));
        },
        [](IUnknown *s, A &a) { return as<ITagConnector>(s)->WriteTag(a.inLong(0), a.inVariant(1), a.outBool(2)); },
    };
    return table;
}

const InterfaceInfo &DispatchTable<IMessageConnector>::info() { return described(IID_IMessageConnector); }
const DispatchInvoker::Call *DispatchTable<IMessageConnector>::calls()
{
    // The interface adds no methods to IDispatch, so there is no entry to point to; a first method
    // would need a real array here.
    return nullptr;
}

const InterfaceInfo &DispatchTable<IKorvexConfigure>::info() { return described(IID_IKorvexConfigure); }
const DispatchInvoker::Call *DispatchTable<IKorvexConfigure>::calls()
{
    static const DispatchInvoker::Call table[] = {
        [](IUnknown *s, A &a) { return as<IKorvexConfigure>(s)->ReadYaml(a.inBstr(0)); },
        [](IUnknown *s, A &a) { return as<IKorvexConfigure>(s)->GetCountSections(a.outLong(0), a.inBstr(1)); },
        [](IUnknown *s, A &a) { return as<IKorvexConfigure>(s)->SetCurrentSectionIndex(a.inLong(0), a.inBstr(1)); },
        [](IUnknown *s, A &a) { return as<IKorvexConfigure>(s)->GetRootNode(a.outNode(0)); },
    };
    return table;
}

const InterfaceInfo &DispatchTable<IConfTreeNode>::info() { return described(IID_IConfTreeNode); }
const DispatchInvoker::Call *DispatchTable<IConfTreeNode>::calls()
{
    // Thirteen entries, from CheckHasListElements at 0 to GetBool at 12. A method inserted in the
    // middle shifts all later entries, so the declaration, the description and this array have to
    // change together.
    static const DispatchInvoker::Call table[] = {
        [](IUnknown *s, A &a) { return as<IConfTreeNode>(s)->CheckHasListElements(a.outBool(0)); },
        [](IUnknown *s, A &a) { return as<IConfTreeNode>(s)->CheckHasMapElements(a.outBool(0)); },
        [](IUnknown *s, A &a) { return as<IConfTreeNode>(s)->GetNextListItem(a.outNode(0)); },
        [](IUnknown *s, A &) { return as<IConfTreeNode>(s)->ResetListItem(); },
        [](IUnknown *s, A &a) { return as<IConfTreeNode>(s)->GetMapItemByIdent(a.inBstr(0), a.outNode(1)); },
        [](IUnknown *s, A &) { return as<IConfTreeNode>(s)->ResetMapItem(); },
        [](IUnknown *s, A &a) { return as<IConfTreeNode>(s)->GetNextMapItem(a.outBstr(0), a.outNode(1)); },
        [](IUnknown *s, A &a) { return as<IConfTreeNode>(s)->GetInt(a.outLong(0)); },
        [](IUnknown *s, A &a) { return as<IConfTreeNode>(s)->GetUint64(a.outUint64(0)); },
        [](IUnknown *s, A &a) { return as<IConfTreeNode>(s)->GetUint32(a.outUint32(0)); },
        [](IUnknown *s, A &a) { return as<IConfTreeNode>(s)->GetDouble(a.outDouble(0)); },
        [](IUnknown *s, A &a) { return as<IConfTreeNode>(s)->GetString(a.outBstr(0)); },
        [](IUnknown *s, A &a) { return as<IConfTreeNode>(s)->GetBool(a.outBool(0)); },
    };
    return table;
}
