#pragma once

#include "config/table/devicetable.h"

// Counts how deep owner-to-dependent notifications are nested. Tables that
// depend on each other in a loop would otherwise notify each other without
// end; past the limit the cascade is cut. GUI thread only.
class CascadeScope
{
public:
    CascadeScope() { ++depth(); }
    ~CascadeScope() { --depth(); }
    CascadeScope(const CascadeScope&) = delete;
    CascadeScope& operator=(const CascadeScope&) = delete;

    bool allowed() const { return depth() <= DeviceTable::MaxCascadeDepth; }

private:
    static int& depth()
    {
        static int value = 0;
        return value;
    }
};
