/*
 * Finds, loads and drives in-process COM servers. createInstance asks getClassObject for a
 * factory, which resolves the class id to a path and reaches the library's DllGetClassObject
 * through symbol() and load(). libraries_ maps paths to handles: an entry is made only after the
 * library accepted the attach. The destructor unloads without asking DllCanUnloadNow, so objects
 * must be released before the host goes.
 */
#include "orlanthe/com/host/comhost.h"

#include "orlanthe/com/platform/fileregistry.h"
#include "orlanthe/com/platform/iclassfactory.h"

#include <dlfcn.h>

namespace {

using DllMainFunction = BOOL (*)(void *, DWORD, void *);
using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void **);
using CanUnloadFunction = HRESULT (*)();

} // namespace

ComHost::~ComHost()
{
    for (auto &library : libraries_)
        unload(library.second);
}

std::string ComHost::serverPath(REFCLSID clsid)
{
    const std::string key = "CLSID\\" + guidToString(clsid) + "\\InprocServer32";
    std::string path;
    if (FileRegistry::queryValue(FileRegistry::CurrentUser, "Software\\Classes\\" + key, "", path))
        return path;
    if (FileRegistry::queryValue(FileRegistry::ClassesRoot, key, "", path))
        return path;
    return std::string();
}

void *ComHost::load(const std::string &path)
{
    const auto found = libraries_.find(path);
    if (found != libraries_.end())
        return found->second;
    // RTLD_NOW makes unresolved functions fail here and not at a later call. RTLD_LOCAL keeps the
    // servers' equally named entry points out of the global scope.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() clears the message as it returns it, so it is called once and the result kept.
        const char *message = dlerror();
        error_ = message ? message : "cannot load " + path;
        return nullptr;
    }
    auto dllMain = reinterpret_cast<DllMainFunction>(dlsym(handle, "DllMain"));
    // A library without DllMain is accepted. One that refuses is closed before it enters the map,
    // so it gets no detach call.
    if (dllMain && !dllMain(handle, DLL_PROCESS_ATTACH, nullptr)) {
        error_ = path + ": DllMain refused to attach";
        dlclose(handle);
        return nullptr;
    }
    libraries_[path] = handle;
    return handle;
}

void *ComHost::symbol(const std::string &path, const char *name)
{
    void *handle = load(path);
    return handle ? dlsym(handle, name) : nullptr;
}

HRESULT ComHost::getClassObject(REFCLSID clsid, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    const std::string path = serverPath(clsid);
    if (path.empty())
        return REGDB_E_CLASSNOTREG;
    auto get = reinterpret_cast<GetClassObjectFunction>(symbol(path, "DllGetClassObject"));
    // The load may have worked with only the entry point missing; isLoaded() tells that case from
    // a failed load.
    if (!get)
        return isLoaded(path) ? CO_E_ERRORINDLL : CO_E_DLLNOTFOUND;
    return get(clsid, iid, out);
}

HRESULT ComHost::createInstance(REFCLSID clsid, IUnknown *outer, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    IClassFactory *factory = nullptr;
    HRESULT hr = getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void **>(&factory));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(outer, iid, out);
    // The factory is needed only for this one call and is released whether or not the creation
    // succeeded.
    factory->Release();
    return hr;
}

int ComHost::freeUnusedLibraries()
{
    int unloaded = 0;
    for (auto it = libraries_.begin(); it != libraries_.end();) {
        auto canUnload = reinterpret_cast<CanUnloadFunction>(dlsym(it->second, "DllCanUnloadNow"));
        // A library that lacks DllCanUnloadNow stays loaded. erase() returns the next entry, so
        // the iterator is advanced only in the other branch.
        if (canUnload && canUnload() == S_OK) {
            unload(it->second);
            it = libraries_.erase(it);
            ++unloaded;
        } else {
            ++it;
        }
    }
    return unloaded;
}

void ComHost::unload(void *handle)
{
    // The detach call must come before dlclose, while the library's code is still mapped.
    if (auto dllMain = reinterpret_cast<DllMainFunction>(dlsym(handle, "DllMain")))
        dllMain(handle, DLL_PROCESS_DETACH, nullptr);
    dlclose(handle);
}
