/*
 * Keeps the state of the loaded library: where its file lies, whether it may serve, and one cached
 * factory for each class. initialise has to succeed before getClassObject hands anything out;
 * factories are then made on first request and kept until shutdown.
 */
#include "orlanthe/com/server/orlanthemodule.h"

#include "orlanthe/com/server/classtable.h"

#include <dlfcn.h>

COrlantheModule &COrlantheModule::instance()
{
    // One per loaded copy of the library; unloading destroys it.
    static COrlantheModule module;
    return module;
}

COrlantheModule::~COrlantheModule()
{
    shutdown();
}

bool COrlantheModule::initialise()
{
    // The address of a function inside this library lets dladdr name the file that contains it.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&COrlantheModule::instance), &info) || !info.dli_fname)
        return false;
    libraryPath_ = info.dli_fname;
    // realpath allocates the result, hence the free. If it fails, the path from dladdr stays in
    // use.
    if (char *full = realpath(libraryPath_.c_str(), nullptr)) {
        libraryPath_ = full;
        free(full);
    }
    initialised_ = true;
    return true;
}

void COrlantheModule::shutdown()
{
    std::lock_guard<std::mutex> guard(factoriesMutex_);
    initialised_ = false;
    perUser_ = false;
    // Emptied slots make a second shutdown, such as the destructor's, release nothing twice.
    for (IClassFactory *&factory : factories_) {
        if (factory)
            factory->Release();
        factory = nullptr;
    }
}

HRESULT COrlantheModule::getClassObject(REFCLSID clsid, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!initialised_)
        return E_UNEXPECTED;
    const auto &table = ClassTable::entries();
    for (int i = 0; i < classCount; ++i) {
        if (*table[i].clsid != clsid)
            continue;
        IClassFactory *factory;
        {
            std::lock_guard<std::mutex> guard(factoriesMutex_);
            if (!factories_[i])
                factories_[i] = new (std::nothrow) ClassFactory(table[i].create);
            factory = factories_[i];
            if (!factory)
                return E_OUTOFMEMORY;
            // Held across the query, so that a shutdown on another thread
            // cannot free it meanwhile.
            factory->AddRef();
        }
        const HRESULT hr = factory->QueryInterface(iid, out);
        // Gives back only the reference taken above; the cache keeps its own, even when the query
        // failed.
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}
