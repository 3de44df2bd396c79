/*
 * Holds the type library as constant tables built in memory on first use. table() lists the
 * interfaces with their methods, DISPIDs and parameter types; coclasses() points into it by index,
 * and find() searches it by IID. items() gives the stored order of the entries by kind and name,
 * and record() describes the struct that GetChangedTags returns. Other objects keep pointers into
 * these tables, so they must stay unchanged once built. An edit to an interface here has to agree
 * with its C++ declaration.
 */
#include "orlanthe/com/server/typelibrary.h"

#include "orlanthe/com/server/orlanthelib.h"

namespace {

constexpr USHORT in = PARAMFLAG_FIN;
constexpr USHORT out = PARAMFLAG_FOUT;
// A return value is also an out parameter, so both bits are set and a test for PARAMFLAG_FOUT
// finds it too.
constexpr USHORT retval = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
// Shared by the dual interfaces; the event interfaces carry 0 and IMessageConnector just
// TYPEFLAG_FDISPATCHABLE.
constexpr WORD dualFlags = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FDISPATCHABLE;

// Indices into the interface table; the table below keeps this order.
enum { KorvexObjectEvents, KorvexObject, TagConnectorEvents, TagConnector, MessageConnectorEvents,
       MessageConnector, KorvexConfigure, ConfTreeNode };

// The local static is built on the first call, by one thread while others wait, so it does not
// depend on the order in which source files are initialised.
const std::vector<InterfaceInfo> &table()
{
    // A row holds name, IID, kind, flags and methods; a method holds name, DISPID, parameters and
    // help. DISPIDs count only within their interface: OnChangeTags is 3 in _IKorvexObjectEvents
    // but 1 in _ITagConnectorEvents. Out parameters are given by the type they point to, so the
    // LONG pointer TagCount is VT_I4. A row added or moved needs the same change in the enum
    // above, or coclasses() picks the wrong interface.
    static const std::vector<InterfaceInfo> interfaces = {
        {"_IKorvexObjectEvents", &DIID__IKorvexObjectEvents, TKIND_DISPATCH, 0, {
            {"OnConnect", 1, {{"IP", VT_BSTR, in}}, "Событие подключения"},
            {"OnDisconnect", 2, {{"IP", VT_BSTR, in}, {"Reason", VT_BSTR, in}}, "Событие отключения"},
            {"OnChangeTags", 3, {{"CollectionID", VT_I4, in}}, "Событие изменения тегов"},
        }},
        {"IKorvexObject", &IID_IKorvexObject, TKIND_INTERFACE, dualFlags, {
            {"AddPLC_IP", 1, {{"IP", VT_BSTR, in}}, "Добавить IP адрес PLC"},
            {"StartPLCConnection", 2, {}, "Старт соединения с PLC"},
            {"ConnectToMasterOnly", 3, {{"flag", VT_BOOL, in}}, "Соединяться только с мастером"},
            {"SetCorbaInitPort", 4, {{"port", VT_I4, in}}, "Уставить порт Corba по умолчанию 1234"},
            {"StopPLCConnection", 5, {}, "Остановить обмен с PLC"},
        }},
        {"_ITagConnectorEvents", &DIID__ITagConnectorEvents, TKIND_DISPATCH, 0, {
            {"OnChangeTags", 1, {{"CollectionID", VT_I4, in}}, nullptr},
        }},
        {"ITagConnector", &IID_ITagConnector, TKIND_INTERFACE, dualFlags, {
            {"SubscribeOnTag", 1, {{"CollectionID", VT_I4, in}, {"Ident", VT_BSTR, in}, {"ActionResult", VT_BOOL, retval}},
             "Подписка на тег в коллекции"},
            {"UnsubscribeTag", 2, {{"CollectionID", VT_I4, in}, {"Ident", VT_BSTR, in}, {"ActionResult", VT_BOOL, retval}},
             "Отписка на тег в коллекции"},
            {"ActivateCollection", 3, {{"CollectionID", VT_I4, in}}, "Активация коллекции"},
            {"DeactivateCollection", 4, {{"CollectionID", VT_I4, in}}, "Деактивация коллекции"},
            {"GetChangedTags", 5, {{"CollectionID", VT_I4, in}, {"TagCount", VT_I4, out}, {"TagArray", VT_PTR, out}},
             "Получить измененные теги"},
            {"WriteTag", 6, {{"Unique", VT_I4, in}, {"Value", VT_VARIANT, in}, {"ActionResult", VT_BOOL, retval}},
             "Write tag value by unique"},
        }},
        {"_IMessageConnectorEvents", &DIID__IMessageConnectorEvents, TKIND_DISPATCH, 0, {}},
        // Derives from IDispatch but is neither dual nor oleautomation.
        {"IMessageConnector", &IID_IMessageConnector, TKIND_INTERFACE, TYPEFLAG_FDISPATCHABLE, {}},
        {"IKorvexConfigure", &IID_IKorvexConfigure, TKIND_INTERFACE, dualFlags, {
            {"ReadYaml", 1, {{"PathToConfigurationFile", VT_BSTR, in}}, "Прочитать конфигурацию из файла"},
            {"GetCountSections", 2, {{"SectionCount", VT_I4, out}, {"SectionIdent", VT_BSTR, in}},
             "Получить количество секций в конфигурации"},
            {"SetCurrentSectionIndex", 3, {{"SectionIndex", VT_I4, in}, {"SectionIdent", VT_BSTR, in}},
             "Задать текущий индекс секции для чтения"},
            {"GetRootNode", 4, {{"Node", VT_DISPATCH, out}}, "Получить узел yamlTree как map"},
        }},
        {"IConfTreeNode", &IID_IConfTreeNode, TKIND_INTERFACE, dualFlags, {
            {"CheckHasListElements", 1, {{"isHasListElement", VT_BOOL, out}}, "Проверяет есть ли элементы в виде списка"},
            {"CheckHasMapElements", 2, {{"isHasMapElement", VT_BOOL, out}}, "Проверяет есть ли элементы в виде Map"},
            {"GetNextListItem", 3, {{"Node", VT_DISPATCH, out}}, "Возвращает интерфейс на элемент списка"},
            {"ResetListItem", 4, {}, "Сброс перечислителя списка"},
            {"GetMapItemByIdent", 5, {{"ItemIdent", VT_BSTR, in}, {"Node", VT_DISPATCH, out}}, "Получить элемент типа Map по имени"},
            {"ResetMapItem", 6, {}, "Сброс перечислителя по map"},
            {"GetNextMapItem", 7, {{"MapIdent", VT_BSTR, out}, {"Node", VT_DISPATCH, out}}, "Возвращает интерфейс на элемент map"},
            {"GetInt", 8, {{"outValue", VT_I4, out}}, "Вернуть значение в формате int"},
            {"GetUint64", 9, {{"outValue", VT_UI8, out}}, "Вернуть значение в формате uint64"},
            {"GetUint32", 10, {{"outValue", VT_UI4, out}}, "Вернуть значение в формате uint32"},
            {"GetDouble", 11, {{"outValue", VT_R8, out}}, "Вернуть значение в формате Double"},
            {"GetString", 12, {{"outValue", VT_BSTR, out}}, "Вернуть занчение в виде строки"},
            {"GetBool", 13, {{"boolValue", VT_BOOL, out}}, "Вернуть значение типа bool"},
        }},
    };
    return interfaces;
}

} // namespace

// Goes by DISPID, not by position, and returns the first match: on ITagConnector, 6 finds WriteTag
// and 7 gives null. Ids must therefore be unique within an interface. The result points into the
// table and is not to be freed.
const MethodInfo *InterfaceInfo::method(DISPID id) const
{
    for (const MethodInfo &m : methods)
        if (m.id == id)
            return &m;
    return nullptr;
}

const GUID &OrlantheTypeLibrary::libid()
{
    return LIBID_OrlantheLib;
}

const GUID &OrlantheTypeLibrary::importedLibrary()
{
    static const GUID stdole2 = {0x00020430, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    return stdole2;
}

const std::vector<InterfaceInfo> &OrlantheTypeLibrary::interfaces()
{
    return table();
}

const std::vector<CoclassInfo> &OrlantheTypeLibrary::coclasses()
{
    // The enum values index the table, so t[TagConnector] is ITagConnector and
    // t[TagConnectorEvents] its event interface. The addresses stay valid because the interface
    // table is never resized.
    const auto &t = table();
    static const std::vector<CoclassInfo> classes = {
        {"KorvexObject", &CLSID_KorvexObject, &t[KorvexObject], &t[KorvexObjectEvents]},
        {"TagConnector", &CLSID_TagConnector, &t[TagConnector], &t[TagConnectorEvents]},
        {"MessageConnector", &CLSID_MessageConnector, &t[MessageConnector], &t[MessageConnectorEvents]},
        {"KorvexConfigure", &CLSID_KorvexConfigure, &t[KorvexConfigure], nullptr},
        {"ConfTreeNode", &CLSID_ConfTreeNode, &t[ConfTreeNode], nullptr},
    };
    return classes;
}

const RecordInfo &OrlantheTypeLibrary::record()
{
    // Size and offsets come from the compiler and follow the struct by themselves, but the packing
    // of 4 and the field types are written by hand and must be changed along with it.
    static const RecordInfo info = {"TComTagRefference2", sizeof(TComTagRefference2), 4, {
        {"TagType", VT_I4, offsetof(TComTagRefference2, TagType)},
        {"Value", VT_VARIANT, offsetof(TComTagRefference2, Value)},
        {"Unique", VT_UI4, offsetof(TComTagRefference2, Unique)},
        {"Quality", VT_UI4, offsetof(TComTagRefference2, Quality)},
        {"WriteTime", VT_DATE, offsetof(TComTagRefference2, WriteTime)},
        {"DeviceTime", VT_DATE, offsetof(TComTagRefference2, DeviceTime)},
    }};
    return info;
}

const std::vector<LibraryItem> &OrlantheTypeLibrary::items()
{
    // Names are the only link to the other tables, so a renamed, added or dropped interface or
    // coclass must be changed here as well. The order is not uniform: ConfTreeNode comes after its
    // interface, the other coclasses before theirs.
    static const std::vector<LibraryItem> order = {
        {TKIND_RECORD, "TComTagRefference2"},
        {TKIND_DISPATCH, "_IKorvexObjectEvents"},
        {TKIND_COCLASS, "KorvexObject"},
        {TKIND_INTERFACE, "IKorvexObject"},
        {TKIND_DISPATCH, "_ITagConnectorEvents"},
        {TKIND_COCLASS, "TagConnector"},
        {TKIND_INTERFACE, "ITagConnector"},
        {TKIND_DISPATCH, "_IMessageConnectorEvents"},
        {TKIND_COCLASS, "MessageConnector"},
        {TKIND_INTERFACE, "IMessageConnector"},
        {TKIND_COCLASS, "KorvexConfigure"},
        {TKIND_INTERFACE, "IKorvexConfigure"},
        {TKIND_INTERFACE, "IConfTreeNode"},
        {TKIND_COCLASS, "ConfTreeNode"},
    };
    return order;
}

// Compares GUID values, not addresses, so a caller's own copy of an IID matches as well.
const InterfaceInfo *OrlantheTypeLibrary::find(REFIID iid)
{
    for (const InterfaceInfo &info : table())
        if (*info.iid == iid)
            return &info;
    return nullptr;
}
