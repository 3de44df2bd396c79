#pragma once

#include "orlanthe/com/platform/comapi.h"
#include "orlanthe/com/platform/comtypes.h"

#include <map>
#include <string>
#include <vector>

// The registry of this platform: keys with text values, kept in one file.
// Its place is the variable KORVEX_COM_REGISTRY, else
// "$HOME/.korvex/com-registry". Each call reads the file, changes it and
// writes it back whole through a temporary file under an exclusive lock on
// a lock file beside it, so that two processes registering at once never
// lose each other's keys and a failed write leaves the old file.
//
// Key paths use "\" between names and are compared without regard to ASCII
// case, as the original's are; the value named "" is a key's default value.
// A broken registry file is reported (ERROR_INVALID_DATA) and left as it is.
class KORVEX_COM_API FileRegistry
{
public:
    enum Root { ClassesRoot, CurrentUser };

    static std::string location();

    // Creates the key and its parents.
    static HRESULT createKey(Root root, const std::string &key);
    // Creates the key if needed and sets one of its values.
    static HRESULT setValue(Root root, const std::string &key, const std::string &name,
                            const std::string &value);
    // Removes the key with everything below it; S_OK when it was not there.
    static HRESULT deleteTree(Root root, const std::string &key);
    // Removes the key only when it has no values and no sub-keys.
    static HRESULT deleteIfEmpty(Root root, const std::string &key);

    static bool keyExists(Root root, const std::string &key);
    // False when the key or the value is missing or the file cannot be read.
    static bool queryValue(Root root, const std::string &key, const std::string &name,
                           std::string &value);
    // All values of a key, by name.
    static std::map<std::string, std::string> values(Root root, const std::string &key);
    // Names of the direct sub-keys.
    static std::vector<std::string> subKeys(Root root, const std::string &key);

    // For tests of the callers' failure paths: after `count` more changes,
    // the next one fails with REGDB_E_WRITEREGDB and later ones succeed
    // again; -1 (the default) lets every change through.
    static void failChangeAfter(int count);

    static const char *rootName(Root root);
};
