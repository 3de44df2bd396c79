#pragma once

#include "orlanthe/com/platform/idispatch.h"
#include "orlanthe/com/platform/variant.h"

#include <cstddef>

// The interfaces, classes and record of the Orlanthe type library as C++
// declarations: the one place that states their identifiers and the order
// of their methods. The type library description (typelibrary.cpp) lists
// the same methods with their DISPIDs; a method's DISPID is its place after
// the seven IDispatch methods, so both must keep this order.

class IConfTreeNode;

// One changed tag as GetChangedTags hands it to a host.
#pragma pack(push, 4)
struct TComTagRefference2
{
    std::int32_t TagType;
    VARIANT Value;
    std::uint32_t Unique;
    std::uint32_t Quality;
    // Counts of 100-ns units, typed DATE in the type library.
    DATE WriteTime;
    DATE DeviceTime;
};
#pragma pack(pop)
static_assert(sizeof(TComTagRefference2) == 44, "the record is 44 bytes");
static_assert(offsetof(TComTagRefference2, Value) == 4, "Value at 4");
static_assert(offsetof(TComTagRefference2, Unique) == 20, "Unique at 20");
static_assert(offsetof(TComTagRefference2, Quality) == 24, "Quality at 24");
static_assert(offsetof(TComTagRefference2, WriteTime) == 28, "WriteTime at 28");
static_assert(offsetof(TComTagRefference2, DeviceTime) == 36, "DeviceTime at 36");

class IKorvexObject : public IDispatch
{
public:
    virtual HRESULT AddPLC_IP(BSTR IP) = 0;
    virtual HRESULT StartPLCConnection() = 0;
    virtual HRESULT ConnectToMasterOnly(VARIANT_BOOL flag) = 0;
    virtual HRESULT SetCorbaInitPort(LONG port) = 0;
    virtual HRESULT StopPLCConnection() = 0;

protected:
    ~IKorvexObject() = default;
};

class ITagConnector : public IDispatch
{
public:
    virtual HRESULT SubscribeOnTag(LONG CollectionID, BSTR Ident, VARIANT_BOOL *ActionResult) = 0;
    virtual HRESULT UnsubscribeTag(LONG CollectionID, BSTR Ident, VARIANT_BOOL *ActionResult) = 0;
    virtual HRESULT ActivateCollection(LONG CollectionID) = 0;
    virtual HRESULT DeactivateCollection(LONG CollectionID) = 0;
    virtual HRESULT GetChangedTags(LONG CollectionID, LONG *TagCount, TComTagRefference2 **TagArray) = 0;
    virtual HRESULT WriteTag(LONG Unique, VARIANT Value, VARIANT_BOOL *ActionResult) = 0;

protected:
    ~ITagConnector() = default;
};

// Declares no methods of its own.
class IMessageConnector : public IDispatch
{
protected:
    ~IMessageConnector() = default;
};

class IKorvexConfigure : public IDispatch
{
public:
    virtual HRESULT ReadYaml(BSTR PathToConfigurationFile) = 0;
    // The [out] parameter comes first.
    virtual HRESULT GetCountSections(LONG *SectionCount, BSTR SectionIdent) = 0;
    virtual HRESULT SetCurrentSectionIndex(LONG SectionIndex, BSTR SectionIdent) = 0;
    virtual HRESULT GetRootNode(IConfTreeNode **Node) = 0;

protected:
    ~IKorvexConfigure() = default;
};

class IConfTreeNode : public IDispatch
{
public:
    virtual HRESULT CheckHasListElements(VARIANT_BOOL *isHasListElement) = 0;
    virtual HRESULT CheckHasMapElements(VARIANT_BOOL *isHasMapElement) = 0;
    virtual HRESULT GetNextListItem(IConfTreeNode **Node) = 0;
    virtual HRESULT ResetListItem() = 0;
    virtual HRESULT GetMapItemByIdent(BSTR ItemIdent, IConfTreeNode **Node) = 0;
    virtual HRESULT ResetMapItem() = 0;
    virtual HRESULT GetNextMapItem(BSTR *MapIdent, IConfTreeNode **Node) = 0;
    virtual HRESULT GetInt(LONG *outValue) = 0;
    virtual HRESULT GetUint64(ULONGLONG *outValue) = 0;
    virtual HRESULT GetUint32(ULONG *outValue) = 0;
    virtual HRESULT GetDouble(double *outValue) = 0;
    virtual HRESULT GetString(BSTR *outValue) = 0;
    virtual HRESULT GetBool(VARIANT_BOOL *boolValue) = 0;

protected:
    ~IConfTreeNode() = default;
};

extern const GUID LIBID_OrlantheLib;
extern const GUID APPID_Orlanthe;

extern const IID DIID__IKorvexObjectEvents;
extern const IID IID_IKorvexObject;
extern const IID DIID__ITagConnectorEvents;
extern const IID IID_ITagConnector;
extern const IID DIID__IMessageConnectorEvents;
extern const IID IID_IMessageConnector;
extern const IID IID_IKorvexConfigure;
extern const IID IID_IConfTreeNode;

extern const CLSID CLSID_KorvexObject;
extern const CLSID CLSID_TagConnector;
extern const CLSID CLSID_MessageConnector;
extern const CLSID CLSID_KorvexConfigure;
extern const CLSID CLSID_ConfTreeNode;

// DISPIDs of the event interfaces.
constexpr DISPID DISPID_OnConnect = 1;
constexpr DISPID DISPID_OnDisconnect = 2;
constexpr DISPID DISPID_OnChangeTags = 3;
constexpr DISPID DISPID_TagConnectorOnChangeTags = 1;
