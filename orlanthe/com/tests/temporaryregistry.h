#pragma once

#include "orlanthe/com/platform/fileregistry.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

// A private folder holding the registry file for one test; the registry
// variable points there while the object lives.
class TemporaryRegistry
{
public:
    TemporaryRegistry()
    {
        char pattern[] = "/tmp/korvex-com-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a temporary folder");
        folder_ = pattern;
        setenv("KORVEX_COM_REGISTRY", path().c_str(), 1);
    }
    ~TemporaryRegistry()
    {
        FileRegistry::failChangeAfter(-1);
        unsetenv("KORVEX_COM_REGISTRY");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TemporaryRegistry(const TemporaryRegistry &) = delete;
    TemporaryRegistry &operator=(const TemporaryRegistry &) = delete;

    const std::string &folder() const { return folder_; }
    std::string path() const { return folder_ + "/registry"; }

private:
    std::string folder_;
};
