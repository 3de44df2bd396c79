#pragma once

#include "orlanthe/com/server/classfactory.h"

#include <array>

// The creatable classes in the order the module walks them (class lookup
// and registration both use it).
struct ClassEntry
{
    const CLSID *clsid;
    ClassFactory::Creator create;
    // The default value of the class's CLSID key.
    const char *description;
    // The number of the class's registration script.
    int scriptId;
};

class ClassTable
{
public:
    static const std::array<ClassEntry, 5> &entries();
};
