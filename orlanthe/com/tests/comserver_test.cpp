// The module as a host meets it: loaded with dlopen, registered into a
// private registry file, objects created by class id.

#include "orlanthe/com/host/comhost.h"
#include "orlanthe/com/platform/ansitext.h"
#include "orlanthe/com/platform/bstr.h"
#include "orlanthe/com/platform/fileregistry.h"
#include "orlanthe/com/platform/iclassfactory.h"
#include "orlanthe/com/platform/iconnectionpoint.h"
#include "orlanthe/com/platform/iconnectionpointcontainer.h"
#include "orlanthe/com/platform/ienumconnectionpoints.h"
#include "orlanthe/com/platform/ienumconnections.h"
#include "orlanthe/com/platform/itypeinfo.h"
#include "orlanthe/com/platform/threadlocale.h"
#include "orlanthe/com/server/orlanthelib.h"
#include "orlanthe/com/tests/temporaryregistry.h"
#include "orlanthe/com/tests/testsink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <set>

namespace {

using Function = HRESULT (*)();
using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void **);
using Install = HRESULT (*)(BOOL, const OLECHAR *);

const std::string modulePath = KORVEX_ORLANTHE_MODULE;

// Turns the address of a typed interface pointer into the void ** of COM's out parameters. Nothing
// checks that T fits the interface id passed beside it; the caller has to pair them.
template <class T>
void **out(T **p)
{
    return reinterpret_cast<void **>(p);
}

class ComServerTest : public ::testing::Test
{
protected:
    // A fatal failure here makes the framework skip the test body, so tests may assume that the
    // module is loaded.
    void SetUp() override
    {
        ASSERT_NE(host_.load(modulePath), nullptr) << host_.error();
    }
    // Looks the export up by name and casts it to F. The cast is unchecked, so F must match the
    // exported signature. The pointer is good only while host_ keeps the module loaded.
    template <class F>
    F entry(const char *name)
    {
        return reinterpret_cast<F>(host_.symbol(modulePath, name));
    }
    HRESULT registerServer() { return entry<Function>("DllRegisterServer")(); }
    HRESULT canUnload() { return entry<Function>("DllCanUnloadNow")(); }
    // The caller gets one reference and must release it. A failure is recorded without ending the
    // test, so a test that has to stop checks the result for null.
    template <class T>
    T *create(const CLSID &clsid, const IID &iid)
    {
        T *object = nullptr;
        EXPECT_EQ(host_.createInstance(clsid, nullptr, iid, out(&object)), S_OK);
        return object;
    }
    // Builds the path prefix + CLSID\{guid}\sub and reads one of its values; an empty name reads
    // the default value. "<missing>" keeps an absent value apart from one that is present but
    // empty. The prefix serves per-user registration, where the same tree sits below
    // Software\Classes.
    static std::string classValue(FileRegistry::Root root, const std::string &prefix, const CLSID &clsid,
                                  const std::string &sub, const std::string &name = "")
    {
        std::string value;
        std::string key = prefix + "CLSID\\" + guidToString(clsid) + (sub.empty() ? "" : "\\" + sub);
        if (!FileRegistry::queryValue(root, key, name, value))
            return "<missing>";
        return value;
    }

    // Members are destroyed in reverse order, so the host goes before the private registry it
    // works with. folder_ is initialised from registry_ and must follow it.
    TemporaryRegistry registry_;
    const std::string folder_ = registry_.folder();
    ComHost host_;
};

const CLSID *const allClasses[] = {&CLSID_ConfTreeNode, &CLSID_KorvexConfigure, &CLSID_TagConnector,
                                   &CLSID_KorvexObject, &CLSID_MessageConnector};

// Reads the ELF file itself, because looking names up in the loaded module can prove that an
// export exists but not that there are no others. A new export fails this test until it is added
// to the set.
TEST_F(ComServerTest, ExportsOnlyTheSixEntryPoints)
{
    std::ifstream file(modulePath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), sizeof(Elf64_Ehdr));
    const auto *header = reinterpret_cast<const Elf64_Ehdr *>(bytes.data());
    const auto *sections = reinterpret_cast<const Elf64_Shdr *>(bytes.data() + header->e_shoff);
    std::set<std::string> exported;
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM)
            continue;
        // The sh_link field of a dynamic symbol section is the index of its string table. Each
        // st_name is an offset into that table.
        const char *names = bytes.data() + sections[sections[i].sh_link].sh_offset;
        const auto *symbols = reinterpret_cast<const Elf64_Sym *>(bytes.data() + sections[i].sh_offset);
        for (std::size_t s = 0; s < sections[i].sh_size / sizeof(Elf64_Sym); ++s) {
            const int binding = ELF64_ST_BIND(symbols[s].st_info);
            // A symbol counts as exported when it is defined here, is bound global or weak, and
            // has default visibility. Undefined entries are imports from other libraries and are
            // passed over.
            if (symbols[s].st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK) &&
                ELF64_ST_VISIBILITY(symbols[s].st_other) == STV_DEFAULT)
                exported.insert(names + symbols[s].st_name);
        }
    }
    EXPECT_EQ(exported, (std::set<std::string>{"DllMain", "DllCanUnloadNow", "DllGetClassObject",
                                               "DllRegisterServer", "DllUnregisterServer", "DllInstall"}));
}

TEST_F(ComServerTest, RegistrationWritesEachClassAndTheTypeLibrary)
{
    // Registration runs under a locale set beforehand, and the check after it shows that the
    // thread still has that locale when the call returns.
    SetThreadLocale(0x0419);
    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_EQ(GetThreadLocale(), 0x0419u);
    const auto root = FileRegistry::ClassesRoot;
    const CLSID &ko = CLSID_KorvexObject;
    EXPECT_EQ(classValue(root, "", ko, ""), "KorvexObject Class");
    // Programmable is a bare marker key: it has to exist and must hold no values, not even a
    // default one.
    EXPECT_TRUE(FileRegistry::keyExists(root, "CLSID\\" + guidToString(ko) + "\\Programmable"));
    EXPECT_TRUE(FileRegistry::values(root, "CLSID\\" + guidToString(ko) + "\\Programmable").empty());
    // The path written by the module must be the very path the host reads back, or creation by
    // class id would load nothing.
    EXPECT_EQ(classValue(root, "", ko, "InprocServer32"), ComHost::serverPath(ko));
    EXPECT_EQ(classValue(root, "", ko, "InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(classValue(root, "", ko, "TypeLib"), "{A0BD8DA8-0B56-40A7-B257-09D2DF35266C}");
    EXPECT_EQ(classValue(root, "", ko, "Version"), "1.0");
    EXPECT_EQ(classValue(root, "", CLSID_TagConnector, ""), "TagConnector Class");
    EXPECT_EQ(classValue(root, "", CLSID_MessageConnector, ""), "MessageConnector Class");
    // These two descriptions end in a lower-case "class", unlike the three above. The comparison
    // is exact, so the spelling is part of the expected output.
    EXPECT_EQ(classValue(root, "", CLSID_KorvexConfigure, ""), "KorvexConfigure class");
    EXPECT_EQ(classValue(root, "", CLSID_ConfTreeNode, ""), "ConfTreeNode class");
    std::string value;
    EXPECT_TRUE(FileRegistry::queryValue(root, "TypeLib\\{A0BD8DA8-0B56-40A7-B257-09D2DF35266C}\\1.0", "", value));
    EXPECT_EQ(value, "OrlantheLib");
    EXPECT_TRUE(FileRegistry::queryValue(root, "Interface\\" + guidToString(IID_IKorvexObject) + "\\TypeLib", "", value));
    // IKorvexObject gets an Interface entry that points to the type library. IMessageConnector
    // gets none.
    EXPECT_FALSE(FileRegistry::keyExists(root, "Interface\\" + guidToString(IID_IMessageConnector)));
    // No ProgID anywhere.
    for (const std::string &key : FileRegistry::subKeys(root, ""))
        EXPECT_TRUE(key == "CLSID" || key == "TypeLib" || key == "Interface") << key;

    ASSERT_EQ(entry<Function>("DllUnregisterServer")(), S_OK);
    for (const CLSID *clsid : allClasses)
        EXPECT_FALSE(FileRegistry::keyExists(root, "CLSID\\" + guidToString(*clsid)));
    // Unregistering removes the module's own class keys but keeps the parent CLSID key, which
    // other servers share.
    EXPECT_TRUE(FileRegistry::keyExists(root, "CLSID"));
    EXPECT_FALSE(FileRegistry::keyExists(root, "TypeLib\\{A0BD8DA8-0B56-40A7-B257-09D2DF35266C}"));
    IUnknown *none = nullptr;
    // With its key gone, the class can no longer be created by id, although the module is still
    // loaded.
    EXPECT_EQ(host_.createInstance(CLSID_KorvexObject, nullptr, IID_IUnknown, out(&none)), REGDB_E_CLASSNOTREG);
}

TEST_F(ComServerTest, UserInstallGoesToTheCurrentUsersClassesAndOnlyForTheWholeWord)
{
    // Each copy of the module remembers the choice, so "users" is tried on
    // a module that has not chosen yet.
    ASSERT_EQ(entry<Install>("DllInstall")(1, u"users"), S_OK);
    // "users" merely starts with "user", so it selects no per-user install and the classes go to
    // the common root.
    EXPECT_EQ(classValue(FileRegistry::ClassesRoot, "", CLSID_KorvexObject, ""), "KorvexObject Class");
    EXPECT_FALSE(FileRegistry::keyExists(FileRegistry::CurrentUser, "Software\\Classes\\CLSID"));

    // The word is matched without regard to case, and from here on the module writes below the
    // current user's classes.
    ASSERT_EQ(entry<Install>("DllInstall")(1, u"USER"), S_OK);
    const std::string prefix = "Software\\Classes\\";
    EXPECT_EQ(classValue(FileRegistry::CurrentUser, prefix, CLSID_KorvexObject, ""), "KorvexObject Class");
    EXPECT_EQ(classValue(FileRegistry::CurrentUser, prefix, CLSID_KorvexObject, "InprocServer32", "ThreadingModel"),
              "Apartment");
    EXPECT_EQ(classValue(FileRegistry::CurrentUser, prefix, CLSID_KorvexObject, "Version"), "1.0");
    EXPECT_TRUE(FileRegistry::keyExists(FileRegistry::CurrentUser,
                                        prefix + "TypeLib\\{A0BD8DA8-0B56-40A7-B257-09D2DF35266C}\\1.0"));

    // Uninstalling without a command line still works on the user's tree, because the loaded
    // module keeps the choice made by the call before.
    ASSERT_EQ(entry<Install>("DllInstall")(0, nullptr), S_OK);
    EXPECT_FALSE(FileRegistry::keyExists(FileRegistry::CurrentUser, prefix + "CLSID\\" + guidToString(CLSID_KorvexObject)));
}

TEST_F(ComServerTest, AFailedInstallIsUndoneAndReportsTheFirstFailure)
{
    // The number is how many registry changes succeed before one fails: 0 breaks the very first
    // write, while 9 and 30 leave a growing part of the registration to be undone. The fault fires
    // once, so the changes made by the rollback can go through.
    for (int failing : {0, 9, 30}) {
        FileRegistry::failChangeAfter(failing);
        EXPECT_EQ(entry<Install>("DllInstall")(1, nullptr), REGDB_E_WRITEREGDB) << failing;
        // Disarms the fault, so that a leftover count cannot reach the next round or the clean
        // install at the end.
        FileRegistry::failChangeAfter(-1);
        for (const CLSID *clsid : allClasses)
            EXPECT_FALSE(FileRegistry::keyExists(FileRegistry::ClassesRoot, "CLSID\\" + guidToString(*clsid))) << failing;
        EXPECT_FALSE(FileRegistry::keyExists(FileRegistry::ClassesRoot, "TypeLib\\{A0BD8DA8-0B56-40A7-B257-09D2DF35266C}"));
    }
    // Without a fault the same call registers.
    EXPECT_EQ(entry<Install>("DllInstall")(1, nullptr), S_OK);
    EXPECT_EQ(classValue(FileRegistry::ClassesRoot, "", CLSID_ConfTreeNode, ""), "ConfTreeNode class");
}


} // namespace

namespace {

// Adds registration to the loaded module, for tests that create objects by class id. The base
// SetUp must run first, since registerServer calls an export of the module.
class RegisteredServerTest : public ComServerTest
{
protected:
    void SetUp() override
    {
        ComServerTest::SetUp();
        ASSERT_EQ(registerServer(), S_OK);
    }
};

TEST_F(RegisteredServerTest, ClassObjectsAreCachedAndUnknownClassesRefused)
{
    auto get = entry<GetClassObject>("DllGetClassObject");
    IClassFactory *first = nullptr;
    IClassFactory *second = nullptr;
    ASSERT_EQ(get(CLSID_ConfTreeNode, IID_IClassFactory, out(&first)), S_OK);
    ASSERT_EQ(get(CLSID_ConfTreeNode, IID_IClassFactory, out(&second)), S_OK);
    // Both calls return the same factory, yet each adds a reference of its own, so both pointers
    // are released below.
    EXPECT_EQ(first, second);
    // A non-null start value shows that a refused request writes null to the out parameter and
    // does not just leave it alone.
    IUnknown *none = reinterpret_cast<IUnknown *>(0x1);
    EXPECT_EQ(get(LIBID_OrlantheLib, IID_IClassFactory, out(&none)), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(get(CLSID_ConfTreeNode, IID_IClassFactory, nullptr), E_POINTER);

    // A held factory and a server lock keep the module; objects too.
    EXPECT_EQ(canUnload(), S_FALSE);
    first->Release();
    second->Release();
    // The factory stays cached inside the module, but the cache alone does not hold the module in
    // memory. Only references held outside count.
    EXPECT_EQ(canUnload(), S_OK);
    IClassFactory *factory = nullptr;
    ASSERT_EQ(get(CLSID_KorvexObject, IID_IClassFactory, out(&factory)), S_OK);
    // The lock is counted apart from the factory's references, so it keeps the module in place
    // after the factory is released.
    factory->LockServer(1);
    factory->Release();
    EXPECT_EQ(canUnload(), S_FALSE);
    ASSERT_EQ(get(CLSID_KorvexObject, IID_IClassFactory, out(&factory)), S_OK);
    // The lock is dropped while the factory is still held, and the factory is released only after
    // the object exists. The S_FALSE that follows is therefore due to the object alone.
    factory->LockServer(0);
    IUnknown *object = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, out(&object)), S_OK);
    factory->Release();
    EXPECT_EQ(canUnload(), S_FALSE);
    object->Release();
    EXPECT_EQ(canUnload(), S_OK);
    // One module is unloaded. Entry points fetched earlier, such as get, point into unmapped code
    // from here on and must not be called.
    EXPECT_EQ(host_.freeUnusedLibraries(), 1);
    EXPECT_FALSE(host_.isLoaded(modulePath));
}

TEST_F(RegisteredServerTest, BeforeAttachTheModuleServesNothing)
{
    auto dllMain = entry<BOOL (*)(void *, DWORD, void *)>("DllMain");
    // Detach is called by hand while the library stays mapped, which puts the module in its state
    // before attach. Its exports can still be called, but class objects are refused with
    // E_UNEXPECTED and a null pointer.
    dllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
    IClassFactory *factory = reinterpret_cast<IClassFactory *>(0x1);
    EXPECT_EQ(entry<GetClassObject>("DllGetClassObject")(CLSID_ConfTreeNode, IID_IClassFactory, out(&factory)), E_UNEXPECTED);
    EXPECT_EQ(factory, nullptr);
    // Attaching again restores service within the same load, and the factory request that follows
    // proves it.
    EXPECT_EQ(dllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), 1);
    ASSERT_EQ(entry<GetClassObject>("DllGetClassObject")(CLSID_ConfTreeNode, IID_IClassFactory, out(&factory)), S_OK);
    factory->Release();
}

// COM takes two interface pointers for the same object when their IUnknown pointers are equal. The
// test therefore goes from IUnknown to each interface and back, and compares the addresses.
TEST_F(RegisteredServerTest, EachClassAnswersItsInterfacesWithOneIdentity)
{
    struct Case
    {
        const CLSID *clsid;
        std::vector<const IID *> answered;
        bool container;
    } cases[] = {
        {&CLSID_KorvexObject, {&IID_IKorvexObject, &IID_IDispatch, &IID_IConnectionPointContainer, &IID_ITagConnector}, true},
        {&CLSID_TagConnector, {&IID_ITagConnector, &IID_IDispatch, &IID_IConnectionPointContainer}, true},
        {&CLSID_MessageConnector, {&IID_IMessageConnector, &IID_IDispatch, &IID_IConnectionPointContainer}, true},
        {&CLSID_KorvexConfigure, {&IID_IKorvexConfigure, &IID_IDispatch}, false},
        {&CLSID_ConfTreeNode, {&IID_IConfTreeNode, &IID_IDispatch}, false},
    };
    for (const Case &c : cases) {
        IUnknown *identity = create<IUnknown>(*c.clsid, IID_IUnknown);
        ASSERT_NE(identity, nullptr);
        for (const IID *iid : c.answered) {
            IUnknown *itf = nullptr;
            ASSERT_EQ(identity->QueryInterface(*iid, out(&itf)), S_OK) << guidToString(*iid);
            IUnknown *back = nullptr;
            ASSERT_EQ(itf->QueryInterface(IID_IUnknown, out(&back)), S_OK);
            EXPECT_EQ(back, identity) << guidToString(*iid);
            back->Release();
            itf->Release();
        }
        // Interfaces that no class offers. As with class objects, a refusal has to null the out
        // pointer as well as return the code.
        for (const IID *refused : {&IID_ISupportErrorInfo, &IID_IProvideClassInfo, &IID_IMarshal, &IID_IClassFactory}) {
            IUnknown *itf = reinterpret_cast<IUnknown *>(0x1);
            EXPECT_EQ(identity->QueryInterface(*refused, out(&itf)), E_NOINTERFACE);
            EXPECT_EQ(itf, nullptr);
        }
        if (!c.container) {
            IUnknown *itf = nullptr;
            EXPECT_EQ(identity->QueryInterface(IID_IConnectionPointContainer, out(&itf)), E_NOINTERFACE);
        }
        // A count of 0 shows that each QueryInterface above added exactly one reference and that
        // each Release took it back.
        EXPECT_EQ(identity->Release(), 0u);
    }
    EXPECT_EQ(canUnload(), S_OK);
}

// An outer object as a host would write one: it owns the inner IUnknown.
class Outer final : public IUnknown
{
public:
    // Answers IUnknown with itself, so the pair shows one identity, and passes every other id to
    // the inner object's own IUnknown. AddRef is needed because QueryInterface hands out a
    // reference.
    HRESULT QueryInterface(REFIID iid, void **o) override
    {
        if (iid == IID_IUnknown) {
            *o = this;
            AddRef();
            return S_OK;
        }
        return inner ? inner->QueryInterface(iid, o) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    // Nothing is deleted at zero: the object lives on the test's stack, and refs is there to be
    // read.
    ULONG Release() override { return --refs; }
    ULONG refs = 1;
    IUnknown *inner = nullptr;
};

TEST_F(RegisteredServerTest, AggregationGivesOnlyIUnknownAndDelegatesToTheOuter)
{
    for (const CLSID *clsid : allClasses) {
        Outer outer;
        IDispatch *refused = reinterpret_cast<IDispatch *>(0x1);
        // While aggregating, the outer may ask for IUnknown only. It needs the inner object's
        // private IUnknown, and an IDispatch would already delegate back to the outer.
        EXPECT_EQ(host_.createInstance(*clsid, &outer, IID_IDispatch, out(&refused)), CLASS_E_NOAGGREGATION);
        EXPECT_EQ(refused, nullptr);
        ASSERT_EQ(host_.createInstance(*clsid, &outer, IID_IUnknown, out(&outer.inner)), S_OK);
        IDispatch *dispatch = nullptr;
        ASSERT_EQ(outer.QueryInterface(IID_IDispatch, out(&dispatch)), S_OK);
        // The request went to the inner object, but the reference was added to the outer: 1 at the
        // start plus 1 for dispatch gives 2.
        EXPECT_EQ(outer.refs, 2u);
        IUnknown *identity = nullptr;
        ASSERT_EQ(dispatch->QueryInterface(IID_IUnknown, out(&identity)), S_OK);
        // Asked through the inner object's IDispatch, IUnknown leads to the outer, so a client
        // cannot tell that there are two objects.
        EXPECT_EQ(identity, &outer);
        identity->Release();
        dispatch->Release();
        EXPECT_EQ(outer.refs, 1u);
        // This pointer does not delegate. Its release ends the inner object and leaves the outer's
        // count at 1.
        EXPECT_EQ(outer.inner->Release(), 0u);
    }
    EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(RegisteredServerTest, KorvexObjectHandsOutItsInnerConnector)
{
    IKorvexObject *object = create<IKorvexObject>(CLSID_KorvexObject, IID_IKorvexObject);
    ASSERT_NE(object, nullptr);
    ITagConnector *connector = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_ITagConnector, out(&connector)), S_OK);
    // The connector is a separate part with its own address, but QueryInterface leads from it back
    // to the object. Both pointers are cast to void * so that plain addresses are compared.
    EXPECT_NE(static_cast<void *>(connector), static_cast<void *>(object));
    IKorvexObject *back = nullptr;
    ASSERT_EQ(connector->QueryInterface(IID_IKorvexObject, out(&back)), S_OK);
    EXPECT_EQ(back, object);
    back->Release();

    // The object's IDispatch knows IKorvexObject's names only; the
    // connector's own dispatch knows its own.
    DISPID id = 0;
    LPOLESTR startName = const_cast<LPOLESTR>(u"StartPLCConnection");
    LPOLESTR writeName = const_cast<LPOLESTR>(u"WriteTag");
    IDispatch *dispatch = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IDispatch, out(&dispatch)), S_OK);
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &startName, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 2);
    // Each dispatch resolves the names of its own interface only. A script that wants WriteTag
    // must first get hold of the connector.
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &writeName, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(connector->GetIDsOfNames(IID_NULL, &writeName, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 6);
    dispatch->Release();

    // Created on its own, the connector reports an empty queue.
    LONG count = -1;
    // The count of -1 and the odd pointer cannot pass for an answer: an empty queue has to write
    // both 0 and null.
    TComTagRefference2 *records = reinterpret_cast<TComTagRefference2 *>(0x1);
    EXPECT_EQ(connector->GetChangedTags(1, &count, &records), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(records, nullptr);
    connector->Release();
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(RegisteredServerTest, TypeInformationFollowsTheDescription)
{
    IKorvexConfigure *config = create<IKorvexConfigure>(CLSID_KorvexConfigure, IID_IKorvexConfigure);
    UINT count = 0;
    EXPECT_EQ(config->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ITypeInfo *info = nullptr;
    // There is one type description, so index 0 is the only valid one.
    EXPECT_EQ(config->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
    ASSERT_EQ(config->GetTypeInfo(0, 0, &info), S_OK);
    TYPEATTR *attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->guid, IID_IKorvexConfigure);
    EXPECT_EQ(attributes->cFuncs, 4);
    EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FDUAL);
    // The attributes belong to the type info and go back through it, so this must happen before
    // info is released.
    info->ReleaseTypeAttr(attributes);
    FUNCDESC *function = nullptr;
    // GetFuncDesc counts from zero: index 1 is the second method, whose member id is 2. It takes
    // the [out] count first and the [in] text second.
    ASSERT_EQ(info->GetFuncDesc(1, &function), S_OK);
    EXPECT_EQ(function->memid, 2);
    ASSERT_EQ(function->cParams, 2);
    EXPECT_EQ(function->lprgelemdescParam[0].wParamFlags, PARAMFLAG_FOUT);
    EXPECT_EQ(function->lprgelemdescParam[1].wParamFlags, PARAMFLAG_FIN);
    info->ReleaseFuncDesc(function);
    BSTR name = nullptr;
    BSTR help = nullptr;
    // GetDocumentation takes a member id and not an index, so 1 means the first method here, while
    // the same number above meant the second.
    ASSERT_EQ(info->GetDocumentation(1, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_EQ(AnsiText::fromBstr(name), "ReadYaml");
    EXPECT_EQ(AnsiText::fromBstr(help), "Прочитать конфигурацию из файла");
    SysFreeString(name);
    SysFreeString(help);
    BSTR names[3] = {};
    UINT got = 0;
    // The method's name comes first and its parameter names follow: one name plus two parameters
    // makes 3, and names[1] is the first parameter.
    ASSERT_EQ(info->GetNames(2, names, 3, &got), S_OK);
    ASSERT_EQ(got, 3u);
    EXPECT_EQ(AnsiText::fromBstr(names[1]), "SectionCount");
    for (BSTR n : names)
        SysFreeString(n);
    info->Release();
    config->Release();
}

// Invoke with arguments given in declaration order.
HRESULT call(IDispatch *target, const char16_t *method, std::vector<VARIANT> arguments, VARIANT *result = nullptr,
             UINT *argumentError = nullptr, EXCEPINFO *exception = nullptr)
{
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(method);
    // A name that cannot be resolved ends the call here, and the caller sees the lookup's own code
    // instead of one from Invoke.
    const HRESULT found = target->GetIDsOfNames(IID_NULL, &name, 1, 0, &id);
    if (FAILED(found))
        return found;
    // DISPPARAMS holds its arguments last to first. An index reported through argumentError counts
    // in that reversed order: with two arguments, 0 is the second as declared. The variants are
    // copied bit by bit and never cleared, so strings and targets stay with the caller.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
    return target->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result, exception, argumentError);
}

VARIANT longValue(LONG v)
{
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_I4;
    r.lVal = v;
    return r;
}

// Borrows the string. The caller still frees it after the call and must not clear this variant.
VARIANT textValue(BSTR s)
{
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_BSTR;
    r.bstrVal = s;
    return r;
}

// Makes a by-reference argument that lets a method write into target. vt must describe T, since it
// is all the receiver has to judge the size by, and target must outlive the call.
template <class T>
VARIANT refTo(VARTYPE vt, T *target)
{
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_BYREF | vt;
    r.byref = target;
    return r;
}

TEST_F(RegisteredServerTest, DispatchFindsEveryMethodByNameWithoutRegardToCase)
{
    struct Case
    {
        const CLSID *clsid;
        const IID *iid;
        std::vector<std::pair<const char16_t *, DISPID>> methods;
    } cases[] = {
        {&CLSID_KorvexObject, &IID_IKorvexObject,
         {{u"AddPLC_IP", 1}, {u"startplcconnection", 2}, {u"ConnectToMasterOnly", 3}, {u"SETCORBAINITPORT", 4},
          {u"StopPLCConnection", 5}}},
        {&CLSID_TagConnector, &IID_ITagConnector,
         {{u"SubscribeOnTag", 1}, {u"UnsubscribeTag", 2}, {u"ActivateCollection", 3}, {u"DeactivateCollection", 4},
          {u"GetChangedTags", 5}, {u"WriteTag", 6}}},
        {&CLSID_KorvexConfigure, &IID_IKorvexConfigure,
         {{u"ReadYaml", 1}, {u"GetCountSections", 2}, {u"SetCurrentSectionIndex", 3}, {u"GetRootNode", 4}}},
        {&CLSID_ConfTreeNode, &IID_IConfTreeNode,
         {{u"CheckHasListElements", 1}, {u"CheckHasMapElements", 2}, {u"GetNextListItem", 3}, {u"ResetListItem", 4},
          {u"GetMapItemByIdent", 5}, {u"ResetMapItem", 6}, {u"GetNextMapItem", 7}, {u"GetInt", 8}, {u"GetUint64", 9},
          {u"GetUint32", 10}, {u"GetDouble", 11}, {u"GetString", 12}, {u"getbool", 13}}},
    };
    for (const Case &c : cases) {
        IDispatch *dispatch = create<IDispatch>(*c.clsid, IID_IDispatch);
        for (const auto &m : c.methods) {
            DISPID id = 0;
            LPOLESTR name = const_cast<LPOLESTR>(m.first);
            EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
            EXPECT_EQ(id, m.second);
        }
        DISPID ids[2];
        LPOLESTR names[2] = {const_cast<LPOLESTR>(u"NoSuchMethod"), const_cast<LPOLESTR>(u"x")};
        // One name is passed although the array has room for two. The unknown name gives an error
        // and also sets its id to DISPID_UNKNOWN.
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, ids), DISP_E_UNKNOWNNAME);
        EXPECT_EQ(ids[0], DISPID_UNKNOWN);
        dispatch->Release();
    }
    IDispatch *message = create<IDispatch>(CLSID_MessageConnector, IID_IDispatch);
    VARIANT none;
    VariantInit(&none);
    DISPPARAMS empty{nullptr, nullptr, 0, 0};
    // The message connector has no methods of its own, so even member 1 is not found.
    EXPECT_EQ(message->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &empty, &none, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
    message->Release();
}

TEST_F(RegisteredServerTest, InvokeCallsEachMethodWithItsArguments)
{
    // The YAML objects show the data flow through Invoke in both directions.
    const std::string file = folder_ + "/config.yaml";
    {
        // The stream is a temporary, closed at the end of the statement. The text is therefore on
        // disk before ReadYaml opens the file.
        std::ofstream(file) << "servers:\n  - a\n  - b\nport: 50051\n";
    }
    IDispatch *config = create<IDispatch>(CLSID_KorvexConfigure, IID_IDispatch);
    BSTR path = AnsiText::toBstr(file);
    EXPECT_EQ(call(config, u"ReadYaml", {textValue(path)}), S_OK);
    SysFreeString(path);

    LONG sections = -1;
    BSTR key = AnsiText::toBstr("servers");
    // The [out] count is the first argument and the key the second, as declared. The list under
    // "servers" has two entries, hence 2.
    EXPECT_EQ(call(config, u"GetCountSections", {refTo(VT_I4, &sections), textValue(key)}), S_OK);
    EXPECT_EQ(sections, 2);
    // [out] into a VARIANT reference, too.
    VARIANT holder;
    VariantInit(&holder);
    // When the target is itself a variant, the method's result sets its type too: the empty holder
    // comes back as VT_I4.
    EXPECT_EQ(call(config, u"GetCountSections", {refTo(VT_VARIANT, &holder), textValue(key)}), S_OK);
    EXPECT_EQ(holder.vt, VT_I4);
    EXPECT_EQ(holder.lVal, 2);
    // An [in] long may come as another numeric type.
    VARIANT shortIndex;
    VariantInit(&shortIndex);
    shortIndex.vt = VT_I2;
    shortIndex.iVal = 3;
    // The short 3 is widened to the long that the method declares. The call reports S_OK although
    // the list has only two entries.
    EXPECT_EQ(call(config, u"SetCurrentSectionIndex", {shortIndex, textValue(key)}), S_OK);

    IDispatch *root = nullptr;
    EXPECT_EQ(call(config, u"GetRootNode", {refTo(VT_DISPATCH, &root)}), S_OK);
    ASSERT_NE(root, nullptr);
    IDispatch *port = nullptr;
    BSTR portKey = AnsiText::toBstr("port");
    // Here the key comes first and the node second, the reverse of GetCountSections. The returned
    // node carries a reference that the test releases.
    EXPECT_EQ(call(root, u"GetMapItemByIdent", {textValue(portKey), refTo(VT_DISPATCH, &port)}), S_OK);
    ASSERT_NE(port, nullptr);
    LONG number = 0;
    ULONG u32 = 0;
    ULONGLONG u64 = 0;
    double real = 0;
    VARIANT_BOOL truth = 0;
    BSTR text = nullptr;
    // One scalar is read through every getter. Each target has the exact type its method declares,
    // so 50051 must come out alike as integers, double and text.
    EXPECT_EQ(call(port, u"GetInt", {refTo(VT_I4, &number)}), S_OK);
    EXPECT_EQ(call(port, u"GetUint32", {refTo(VT_UI4, &u32)}), S_OK);
    EXPECT_EQ(call(port, u"GetUint64", {refTo(VT_UI8, &u64)}), S_OK);
    EXPECT_EQ(call(port, u"GetDouble", {refTo(VT_R8, &real)}), S_OK);
    EXPECT_EQ(call(port, u"GetBool", {refTo(VT_BOOL, &truth)}), S_OK);
    EXPECT_EQ(call(port, u"GetString", {refTo(VT_BSTR, &text)}), S_OK);
    EXPECT_EQ(number, 50051);
    EXPECT_EQ(u32, 50051u);
    EXPECT_EQ(u64, 50051u);
    EXPECT_EQ(real, 50051.0);
    // The YAML nodes answer 1 for true, not VARIANT_TRUE, which is -1. Test these results against
    // zero.
    EXPECT_EQ(truth, 1);
    EXPECT_EQ(AnsiText::fromBstr(text), "50051");
    SysFreeString(text);
    VARIANT_BOOL has = 0;
    EXPECT_EQ(call(root, u"CheckHasMapElements", {refTo(VT_BOOL, &has)}), S_OK);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(call(root, u"CheckHasListElements", {refTo(VT_BOOL, &has)}), S_OK);
    EXPECT_EQ(has, 0);
    // The map keeps a position between calls, and the reset puts it back before the first entry.
    EXPECT_EQ(call(root, u"ResetMapItem", {}), S_OK);
    BSTR firstKey = nullptr;
    IDispatch *firstValue = nullptr;
    EXPECT_EQ(call(root, u"GetNextMapItem", {refTo(VT_BSTR, &firstKey), refTo(VT_DISPATCH, &firstValue)}), S_OK);
    // The file lists "servers" first, yet the walk starts with "port", so callers must not count
    // on file order.
    EXPECT_EQ(AnsiText::fromBstr(firstKey), "port");
    SysFreeString(firstKey);
    ASSERT_NE(firstValue, nullptr);
    firstValue->Release();
    IDispatch *servers = nullptr;
    EXPECT_EQ(call(root, u"GetMapItemByIdent", {textValue(key), refTo(VT_DISPATCH, &servers)}), S_OK);
    ASSERT_NE(servers, nullptr);
    EXPECT_EQ(call(servers, u"ResetListItem", {}), S_OK);
    IDispatch *item = nullptr;
    EXPECT_EQ(call(servers, u"GetNextListItem", {refTo(VT_DISPATCH, &item)}), S_OK);
    ASSERT_NE(item, nullptr);
    item->Release();
    servers->Release();
    // The key served three calls, because a method never takes over an [in] string. It is freed
    // once, after its last use.
    SysFreeString(key);
    SysFreeString(portKey);
    port->Release();
    root->Release();
    config->Release();

    // The connector's trivial methods and its retval.
    IDispatch *connector = create<IDispatch>(CLSID_TagConnector, IID_IDispatch);
    BSTR ident = AnsiText::toBstr("tag");
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(call(connector, u"SubscribeOnTag", {longValue(1), textValue(ident)}, &result), S_OK);
    // The method's return value arrives in the result variant and is not counted among the
    // arguments.
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(call(connector, u"UnsubscribeTag", {longValue(1), textValue(ident)}, &result), S_OK);
    EXPECT_EQ(call(connector, u"ActivateCollection", {longValue(1)}), S_OK);
    EXPECT_EQ(call(connector, u"DeactivateCollection", {longValue(1)}), S_OK);
    LONG tagCount = -1;
    TComTagRefference2 *records = reinterpret_cast<TComTagRefference2 *>(0x1);
    // The record array has no automation type of its own, so its address travels as VT_PTR. An
    // empty queue sets the count to 0 and the pointer to null.
    EXPECT_EQ(call(connector, u"GetChangedTags", {longValue(1), refTo(VT_I4, &tagCount), refTo(VT_PTR, &records)}), S_OK);
    EXPECT_EQ(tagCount, 0);
    EXPECT_EQ(records, nullptr);
    SysFreeString(ident);
    connector->Release();
}

TEST_F(RegisteredServerTest, InvokeRefusesWrongCallsWithTheStandardCodes)
{
    IDispatch *connector = create<IDispatch>(CLSID_TagConnector, IID_IDispatch);
    BSTR ident = AnsiText::toBstr("tag");
    // 99 is no valid index here, so a check on bad can pass only if Invoke has written to it.
    UINT bad = 99;
    // Too few and too many arguments (the retval is not an argument).
    EXPECT_EQ(call(connector, u"SubscribeOnTag", {longValue(1)}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(call(connector, u"SubscribeOnTag", {longValue(1), textValue(ident), longValue(2)}), DISP_E_BADPARAMCOUNT);
    // A long where a text belongs: the second argument, index 0 of DISPPARAMS.
    EXPECT_EQ(call(connector, u"SubscribeOnTag", {longValue(1), longValue(2)}, nullptr, &bad), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(bad, 0u);
    // A text that is no number for a long.
    EXPECT_EQ(call(connector, u"ActivateCollection", {textValue(ident)}, nullptr, &bad), DISP_E_TYPEMISMATCH);
    // An [out] that is not a reference.
    EXPECT_EQ(call(connector, u"GetChangedTags", {longValue(1), longValue(2), longValue(3)}, nullptr, &bad),
              DISP_E_TYPEMISMATCH);
    // With three arguments the first sits at index 2, the second at 1 and the third at 0. Both
    // [out] arguments are wrong, and the one declared first, the count, is reported.
    EXPECT_EQ(bad, 1u);
    // Named arguments, an unknown member, a non-null interface id.
    VARIANT arg = longValue(1);
    // Member 3 takes one long, so arg would be accepted as it is. Only the id attached to it makes
    // this call fail, and the next two calls reuse it without a name.
    DISPID named = 0;
    DISPPARAMS withNames{&arg, &named, 1, 1};
    EXPECT_EQ(connector->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &withNames, nullptr, nullptr, nullptr),
              DISP_E_NONAMEDARGS);
    DISPPARAMS plain{&arg, nullptr, 1, 0};
    EXPECT_EQ(connector->Invoke(42, IID_NULL, 0, DISPATCH_METHOD, &plain, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(connector->Invoke(3, IID_IUnknown, 0, DISPATCH_METHOD, &plain, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
    SysFreeString(ident);
    connector->Release();

    // A method's failure arrives as an exception carrying its code.
    IDispatch *configure = create<IDispatch>(CLSID_KorvexConfigure, IID_IDispatch);
    BSTR missing = AnsiText::toBstr("/nonexistent/korvex-missing.yaml");
    // Zeroed first, so the strings can be freed below even if Invoke fills only some of them.
    EXCEPINFO exception{};
    EXPECT_EQ(call(configure, u"ReadYaml", {textValue(missing)}, nullptr, nullptr, &exception), DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // The caller owns the three strings of a filled EXCEPINFO. Freeing a null one does nothing.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    SysFreeString(missing);
    configure->Release();
}

TEST_F(RegisteredServerTest, ConnectionPointsAdviseEnumerateAndUnadvise)
{
    struct Case
    {
        const CLSID *clsid;
        const IID *source;
    } cases[] = {
        {&CLSID_KorvexObject, &DIID__IKorvexObjectEvents},
        {&CLSID_TagConnector, &DIID__ITagConnectorEvents},
        {&CLSID_MessageConnector, &DIID__IMessageConnectorEvents},
    };
    for (const Case &c : cases) {
        IConnectionPointContainer *container = create<IConnectionPointContainer>(*c.clsid, IID_IConnectionPointContainer);
        IConnectionPoint *point = nullptr;
        // The container answers for its event interface only. Any other id gives
        // CONNECT_E_NOCONNECTION and a null pointer.
        EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, &point), CONNECT_E_NOCONNECTION);
        EXPECT_EQ(point, nullptr);
        ASSERT_EQ(container->FindConnectionPoint(*c.source, &point), S_OK);

        IEnumConnectionPoints *points = nullptr;
        ASSERT_EQ(container->EnumConnectionPoints(&points), S_OK);
        IConnectionPoint *listed[2] = {};
        ULONG fetched = 0;
        // Two were asked for and one exists, so Next returns S_FALSE with a count of 1. Here
        // S_FALSE means the end of the list, not an error.
        EXPECT_EQ(points->Next(2, listed, &fetched), S_FALSE);
        EXPECT_EQ(fetched, 1u);
        // The enumerator hands out the same connection point as FindConnectionPoint, with a
        // reference of its own to release.
        EXPECT_EQ(listed[0], point);
        listed[0]->Release();
        points->Release();

        IID iid;
        EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
        EXPECT_EQ(iid, *c.source);
        IConnectionPointContainer *back = nullptr;
        ASSERT_EQ(point->GetConnectionPointContainer(&back), S_OK);
        EXPECT_EQ(back, container);
        back->Release();

        // This sink does not answer the event interface. Advise has to find that out at once and
        // refuse it, before an event is ever sent.
        TestSink *wrong = new TestSink(IID_IClassFactory);
        DWORD cookie = 0;
        EXPECT_EQ(point->Advise(wrong, &cookie), CONNECT_E_CANNOTCONNECT);
        wrong->Release();

        TestSink *first = new TestSink(*c.source);
        TestSink *second = new TestSink(*c.source);
        DWORD firstCookie = 0, secondCookie = 0;
        ASSERT_EQ(point->Advise(first, &firstCookie), S_OK);
        ASSERT_EQ(point->Advise(second, &secondCookie), S_OK);
        // The cookie is the only handle on a connection, so two sinks on one point must get
        // different ones.
        EXPECT_NE(firstCookie, secondCookie);

        IEnumConnections *connections = nullptr;
        ASSERT_EQ(point->EnumConnections(&connections), S_OK);
        CONNECTDATA data[3] = {};
        EXPECT_EQ(connections->Next(3, data, &fetched), S_FALSE);
        ASSERT_EQ(fetched, 2u);
        EXPECT_EQ(data[0].dwCookie, firstCookie);
        EXPECT_EQ(data[1].dwCookie, secondCookie);
        // Each CONNECTDATA holds a reference to its sink. Without these releases the reference
        // counts checked below would be too high.
        for (ULONG i = 0; i < fetched; ++i)
            data[i].pUnk->Release();
        connections->Release();

        EXPECT_EQ(point->Unadvise(firstCookie), S_OK);
        // A cookie works once. A second use and a number that was never given out get the same
        // answer.
        EXPECT_EQ(point->Unadvise(firstCookie), CONNECT_E_NOCONNECTION);
        EXPECT_EQ(point->Unadvise(12345), CONNECT_E_NOCONNECTION);
        // Back to the test's own reference: the connection point has let go of the sink.
        EXPECT_EQ(first->references(), 1u);
        // A new enumerator shows the list as it is now. One item was asked for and one came, so
        // Next returns S_OK this time.
        ASSERT_EQ(point->EnumConnections(&connections), S_OK);
        EXPECT_EQ(connections->Next(1, data, &fetched), S_OK);
        EXPECT_EQ(data[0].dwCookie, secondCookie);
        data[0].pUnk->Release();
        connections->Release();

        // The point holds on to its object, so it has to go first for the container's release to
        // reach 0.
        point->Release();
        // The object's release lets go of the sinks still advised.
        EXPECT_EQ(container->Release(), 0u);
        // second was never unadvised. Its count of 1 shows that the object released its sinks when
        // it was destroyed.
        EXPECT_EQ(second->references(), 1u);
        first->Release();
        second->Release();
    }
    EXPECT_EQ(canUnload(), S_OK);
}

} // namespace

namespace {

TEST_F(RegisteredServerTest, InvokeReachesEveryMethodOfTheConnectionClasses)
{
    // Their bodies come with the connection; each call's own result shows
    // that Invoke reached it with its arguments accepted.
    BSTR address = AnsiText::toBstr("127.0.0.1");
    VARIANT flag;
    VariantInit(&flag);
    flag.vt = VT_BOOL;
    flag.boolVal = VARIANT_TRUE;
    IDispatch *object = create<IDispatch>(CLSID_KorvexObject, IID_IDispatch);
    struct Case
    {
        const char16_t *method;
        std::vector<VARIANT> arguments;
    } cases[] = {
        {u"AddPLC_IP", {textValue(address)}},
        {u"StartPLCConnection", {}},
        {u"ConnectToMasterOnly", {flag}},
        {u"SetCorbaInitPort", {longValue(50051)}},
        {u"StopPLCConnection", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(call(object, c.method, c.arguments), S_OK) << AnsiText::fromUtf16(c.method, std::char_traits<char16_t>::length(c.method));
    object->Release();

    // Created as ITagConnector and passed on as IDispatch: the interface is dual, so one pointer
    // serves direct and late bound calls.
    ITagConnector *connector = create<ITagConnector>(CLSID_TagConnector, IID_ITagConnector);
    VARIANT result;
    VariantInit(&result);
    result.vt = VT_BOOL;
    // Starts as true, so the VARIANT_FALSE expected below must have been written by the call.
    result.boolVal = VARIANT_TRUE;
    // Nothing is connected: the write fails, and only the result says so.
    EXPECT_EQ(call(connector, u"WriteTag", {longValue(5), longValue(3)}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_FALSE);
    connector->Release();
    SysFreeString(address);
}

TEST_F(RegisteredServerTest, AFailedReadReachesALateBoundCallerWithItsText)
{
    IDispatch *config = create<IDispatch>(CLSID_KorvexConfigure, IID_IDispatch);
    // The path lies in the test's temporary folder, where no such file was written, so the read
    // has to fail on opening.
    const std::string missing = folder_ + "/missing.yaml";
    BSTR path = AnsiText::toBstr(missing);
    EXCEPINFO exception{};
    EXPECT_EQ(call(config, u"ReadYaml", {textValue(path)}, nullptr, nullptr, &exception), DISP_E_EXCEPTION);
    // The method's own code is kept inside the exception: 0x8007 marks a Win32 error and 2 is
    // ERROR_FILE_NOT_FOUND. Invoke itself returns only DISP_E_EXCEPTION, so a caller has to look
    // here for the cause.
    EXPECT_EQ(exception.scode, HRESULT(0x80070002));
    // rfind with position 0 tests the beginning alone, so the description must name the file but
    // may go on with further detail.
    EXPECT_EQ(AnsiText::fromBstr(exception.bstrDescription).rfind("Cannot open configuration file: " + missing, 0), 0u);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrHelpFile);
    SysFreeString(path);
    config->Release();
}

} // namespace
