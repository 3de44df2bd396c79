#pragma once

#include "orlanthe/com/platform/comtypes.h"

#include <string>

// One argument of an event: a text (sent as a BSTR) or a long (VT_I4).
struct EventArgument
{
    static EventArgument text(std::string value) { return EventArgument{true, std::move(value), 0}; }
    static EventArgument number(LONG value) { return EventArgument{false, std::string(), value}; }

    bool isText;
    std::string textValue;
    LONG numberValue;
};
