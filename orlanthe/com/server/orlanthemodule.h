#pragma once

#include "orlanthe/com/platform/iclassfactory.h"

#include <atomic>
#include <mutex>
#include <string>

// The module: its initialisation, its lock count (live objects, held
// factories and LockServer locks) and the cached class factories. One per
// loaded copy of the library.
class COrlantheModule
{
public:
    static COrlantheModule &instance();

    // Called on process attach; false when the module cannot serve.
    bool initialise();
    void shutdown();
    bool isInitialised() const { return initialised_; }

    long lock() { return ++locks_; }
    long unlock() { return --locks_; }
    long lockCount() const { return locks_; }

    // DllGetClassObject's answer.
    HRESULT getClassObject(REFCLSID clsid, REFIID iid, void **out);

    // The full path of the loaded library file.
    const std::string &libraryPath() const { return libraryPath_; }

    // Registration into the per-user classes key from now on.
    void setPerUserRegistration(bool perUser) { perUser_ = perUser; }
    bool perUserRegistration() const { return perUser_; }

    // The string table's project name.
    static const char *projectName() { return "Orlanthe"; }

private:
    COrlantheModule() = default;
    ~COrlantheModule();

    std::atomic<long> locks_{0};
    std::atomic<bool> initialised_{false};
    std::atomic<bool> perUser_{false};
    std::mutex factoriesMutex_;
    static constexpr int classCount = 5;
    IClassFactory *factories_[classCount] = {};
    std::string libraryPath_;
};
