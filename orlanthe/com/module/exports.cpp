// The library's entry points: the only symbols it exports (exports.map).

#include "orlanthe/com/server/orlanthemodule.h"
#include "orlanthe/com/server/registrar.h"

#define ORLANTHE_EXPORT extern "C" __attribute__((visibility("default")))

// A host calls this as a loader would: once with DLL_PROCESS_ATTACH after
// loading the library and once with DLL_PROCESS_DETACH before unloading it.
ORLANTHE_EXPORT BOOL DllMain(void *, DWORD reason, void *)
{
    if (reason == DLL_PROCESS_ATTACH)
        return COrlantheModule::instance().initialise() ? 1 : 0;
    if (reason == DLL_PROCESS_DETACH)
        COrlantheModule::instance().shutdown();
    return 1;
}

ORLANTHE_EXPORT HRESULT DllCanUnloadNow()
{
    return COrlantheModule::instance().lockCount() == 0 ? S_OK : S_FALSE;
}

ORLANTHE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void **out)
{
    return COrlantheModule::instance().getClassObject(clsid, iid, out);
}

ORLANTHE_EXPORT HRESULT DllRegisterServer()
{
    return OrlantheRegistrar::registerServer();
}

ORLANTHE_EXPORT HRESULT DllUnregisterServer()
{
    return OrlantheRegistrar::unregisterServer();
}

ORLANTHE_EXPORT HRESULT DllInstall(BOOL install, const OLECHAR *commandLine)
{
    return OrlantheRegistrar::install(install != 0, commandLine);
}
