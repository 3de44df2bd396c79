#pragma once

#include "orlanthe/com/platform/comtypes.h"

// Registration of the module's classes and type library in the registry
// (HKEY_CLASSES_ROOT, or the current user's Software\Classes after
// DllInstall with "user"). Each step's first failure ends the sequence and
// is returned.
class OrlantheRegistrar
{
public:
    static HRESULT registerServer();
    static HRESULT unregisterServer();
    // DllInstall: "user" (any case, the whole text) selects the per-user
    // key from now on; a failed registration is undone.
    static HRESULT install(bool install, const OLECHAR *commandLine);

private:
    static HRESULT registerSteps();
    static HRESULT unregisterSteps();
};
