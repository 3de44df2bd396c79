/*
 * Writes and removes the registry entries through which hosts find the classes, the type library
 * and its interfaces. install chooses between the per-user and the common place, then runs the
 * register or unregister steps; these go through the class table first and the type library
 * second. The helpers ask place() for the target each time, so the module's per-user flag has to
 * be set before the first step. Steps pass an HRESULT along, and the first failure stops the
 * remaining writes.
 */
#include "orlanthe/com/server/registrar.h"

#include "orlanthe/com/platform/ansitext.h"
#include "orlanthe/com/platform/fileregistry.h"
#include "orlanthe/com/platform/threadlocale.h"
#include "orlanthe/com/server/classtable.h"
#include "orlanthe/com/server/dispatchinvoker.h"
#include "orlanthe/com/server/orlanthelib.h"
#include "orlanthe/com/server/orlanthemodule.h"
#include "orlanthe/com/server/typelibrary.h"

#include <cstdio>
#include <string>

namespace {

// The dispatch proxies that a registered type library names for its
// automation interfaces and dispinterfaces.
constexpr const char *dualProxy = "{00020424-0000-0000-C000-000000000046}";
constexpr const char *dispatchProxy = "{00020420-0000-0000-C000-000000000046}";

// A registry root and the prefix put before each key under it. The prefix ends in a backslash or
// is empty, so keys are appended directly.
struct Place
{
    FileRegistry::Root root;
    std::string prefix;
};

// Registering and unregistering both take their target from here, so entries are removed from the
// place they were written to only if the flag is the same on both occasions.
Place place()
{
    if (COrlantheModule::instance().perUserRegistration())
        return Place{FileRegistry::CurrentUser, "Software\\Classes\\"};
    return Place{FileRegistry::ClassesRoot, ""};
}

// Runs for the duration of registration with the system's default locale,
// whatever the outcome.
class SystemLocale
{
public:
    // Has to be held in a named local variable: a temporary would restore the caller's locale at
    // the end of its own statement, before any step ran.
    SystemLocale() : saved_(GetThreadLocale()) { SetThreadLocale(LOCALE_SYSTEM_DEFAULT); }
    ~SystemLocale() { SetThreadLocale(saved_); }

private:
    LCID saved_;
};

std::string libidKey()
{
    return "TypeLib\\" + guidToString(OrlantheTypeLibrary::libid());
}

// Major and minor in decimal, joined by a dot: 2 and 5 would give "2.5". The same text names the
// version's key and fills the Version value of each interface, so both stay in step.
std::string versionText()
{
    return std::to_string(OrlantheTypeLibrary::majorVersion()) + "." + std::to_string(OrlantheTypeLibrary::minorVersion());
}

// The module's own script holds an empty block: whatever its "APPID"
// replacement, it writes and removes nothing.
HRESULT runModuleScript(bool)
{
    return S_OK;
}

HRESULT registerClass(const ClassEntry &entry, const std::string &modulePath)
{
    const Place at = place();
    const std::string key = at.prefix + "CLSID\\" + guidToString(*entry.clsid);
    // Clears the class's old tree first, so values from an earlier registration that are not
    // written again do not linger.
    HRESULT hr = FileRegistry::deleteTree(at.root, key);
    // Each further write runs only while hr is still a success, so the value returned is that of
    // the first failure. What was written before it stays; install does the cleaning up.
    if (SUCCEEDED(hr))
        hr = FileRegistry::setValue(at.root, key, "", entry.description);
    if (SUCCEEDED(hr))
        hr = FileRegistry::createKey(at.root, key + "\\Programmable");
    if (SUCCEEDED(hr))
        hr = FileRegistry::setValue(at.root, key + "\\InprocServer32", "", modulePath);
    if (SUCCEEDED(hr))
        hr = FileRegistry::setValue(at.root, key + "\\InprocServer32", "ThreadingModel", "Apartment");
    if (SUCCEEDED(hr))
        hr = FileRegistry::setValue(at.root, key + "\\TypeLib", "", guidToString(OrlantheTypeLibrary::libid()));
    if (SUCCEEDED(hr))
        hr = FileRegistry::setValue(at.root, key + "\\Version", "", "1.0");
    return hr;
}

HRESULT unregisterClass(const ClassEntry &entry)
{
    const Place at = place();
    return FileRegistry::deleteTree(at.root, at.prefix + "CLSID\\" + guidToString(*entry.clsid));
}

HRESULT registerTypeLibrary(const std::string &modulePath)
{
    const Place at = place();
    const std::string lib = at.prefix + libidKey() + "\\" + versionText();
    char localeKey[16];
    // The locale's key name is lower-case hexadecimal without a prefix or padding: 1033 would
    // become "409".
    std::snprintf(localeKey, sizeof localeKey, "%x", unsigned(OrlantheTypeLibrary::locale()));
    // Keeps the folder with its final slash: "/opt/x/lib.so" gives "/opt/x/". Without a slash,
    // rfind returns npos, adding 1 wraps to 0 and the folder is empty.
    const std::string folder = modulePath.substr(0, modulePath.rfind('/') + 1);
    HRESULT hr = FileRegistry::setValue(at.root, lib, "", OrlantheTypeLibrary::name());
    if (SUCCEEDED(hr))
        hr = FileRegistry::setValue(at.root, lib + "\\FLAGS", "", "0");
    if (SUCCEEDED(hr))
        hr = FileRegistry::setValue(at.root, lib + "\\" + localeKey + "\\win32", "", modulePath);
    if (SUCCEEDED(hr))
        hr = FileRegistry::setValue(at.root, lib + "\\HELPDIR", "", folder);
    // Automation interfaces and dispinterfaces name their proxy and library.
    for (const InterfaceInfo &info : OrlantheTypeLibrary::interfaces()) {
        // A dispinterface counts by its kind, another interface only by its automation flag. The
        // rest get no Interface key here.
        const bool automation = info.kind == TKIND_DISPATCH || (info.flags & TYPEFLAG_FOLEAUTOMATION);
        // After a failure the loop runs on without writing, and hr keeps the error.
        if (!automation || FAILED(hr))
            continue;
        const std::string key = at.prefix + "Interface\\" + guidToString(*info.iid);
        hr = FileRegistry::setValue(at.root, key, "", info.name);
        if (SUCCEEDED(hr))
            hr = FileRegistry::setValue(at.root, key + "\\ProxyStubClsid32", "",
                                        info.kind == TKIND_DISPATCH ? dispatchProxy : dualProxy);
        if (SUCCEEDED(hr))
            hr = FileRegistry::setValue(at.root, key + "\\TypeLib", "", guidToString(OrlantheTypeLibrary::libid()));
        if (SUCCEEDED(hr))
            hr = FileRegistry::setValue(at.root, key + "\\TypeLib", "Version", versionText());
    }
    return hr;
}

HRESULT unregisterTypeLibrary()
{
    const Place at = place();
    HRESULT hr = S_OK;
    // Goes through all described interfaces, without the automation test used when registering.
    // After a failure no further key is deleted.
    for (const InterfaceInfo &info : OrlantheTypeLibrary::interfaces()) {
        if (SUCCEEDED(hr))
            hr = FileRegistry::deleteTree(at.root, at.prefix + "Interface\\" + guidToString(*info.iid));
    }
    // The interfaces go before the version they refer to. Only this version's subtree is deleted,
    // so other versions of the library stay registered.
    if (SUCCEEDED(hr))
        hr = FileRegistry::deleteTree(at.root, at.prefix + libidKey() + "\\" + versionText());
    // The library's key goes once no other version remains under it.
    if (SUCCEEDED(hr))
        hr = FileRegistry::deleteIfEmpty(at.root, at.prefix + libidKey());
    return hr;
}

} // namespace

HRESULT OrlantheRegistrar::registerSteps()
{
    SystemLocale locale;
    const std::string &path = COrlantheModule::instance().libraryPath();
    HRESULT hr = runModuleScript(true);
    for (const ClassEntry &entry : ClassTable::entries()) {
        // Checks the step before this one: the script on the first pass, then the previous class.
        // The last class is checked after the loop.
        if (FAILED(hr))
            return hr;
        hr = registerClass(entry, path);
    }
    if (FAILED(hr))
        return hr;
    return registerTypeLibrary(path);
}

HRESULT OrlantheRegistrar::unregisterSteps()
{
    SystemLocale locale;
    HRESULT hr = S_OK;
    for (const ClassEntry &entry : ClassTable::entries()) {
        hr = unregisterClass(entry);
        if (FAILED(hr))
            return hr;
    }
    // Reached only once every class is gone; a class that fails to unregister leaves the type
    // library registered.
    hr = unregisterTypeLibrary();
    if (FAILED(hr))
        return hr;
    return runModuleScript(false);
}

HRESULT OrlantheRegistrar::registerServer()
{
    return registerSteps();
}

HRESULT OrlantheRegistrar::unregisterServer()
{
    return unregisterSteps();
}

HRESULT OrlantheRegistrar::install(bool install, const OLECHAR *commandLine)
{
    // The comparison ignores case, so "USER" works too. The flag is only ever set here, not
    // cleared, so later calls without the word still use the per-user place until the module shuts
    // down.
    if (commandLine && DispatchInvoker::sameName(commandLine, "user"))
        COrlantheModule::instance().setPerUserRegistration(true);
    if (!install)
        return unregisterServer();
    const HRESULT hr = registerServer();
    // A failed registration may have stopped halfway, so everything is removed again. The result
    // of that removal is dropped and the caller gets the original error. Entries from an earlier
    // registration are not brought back.
    if (FAILED(hr))
        unregisterServer();
    return hr;
}
