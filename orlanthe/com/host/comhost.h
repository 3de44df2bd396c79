#pragma once

#include "orlanthe/com/platform/iunknown.h"

#include <map>
#include <string>

// What a COM host needs to use an in-process server: find the library of a
// class in the registry (the current user's classes first), load it with
// dlopen, call its DllMain as a loader would, and create objects through
// DllGetClassObject and the class factory. Libraries stay loaded until
// freeUnusedLibraries() finds that they allow unloading, or the host ends.
class ComHost
{
public:
    ComHost() = default;
    ~ComHost();
    ComHost(const ComHost &) = delete;
    ComHost &operator=(const ComHost &) = delete;

    HRESULT createInstance(REFCLSID clsid, IUnknown *outer, REFIID iid, void **out);
    HRESULT getClassObject(REFCLSID clsid, REFIID iid, void **out);
    // The registered library path of a class, or empty.
    static std::string serverPath(REFCLSID clsid);

    // Loads (once) the library at path; null with the loader's message in
    // error() when it cannot.
    void *load(const std::string &path);
    // An entry point of a loaded library, or null.
    void *symbol(const std::string &path, const char *name);
    // Unloads every library whose DllCanUnloadNow answers S_OK; returns how
    // many were unloaded.
    int freeUnusedLibraries();
    bool isLoaded(const std::string &path) const { return libraries_.count(path) > 0; }

    const std::string &error() const { return error_; }

private:
    void unload(void *handle);

    std::map<std::string, void *> libraries_;
    std::string error_;
};
