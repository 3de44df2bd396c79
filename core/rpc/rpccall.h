#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/values/scriptvariant.h"

// One method call inside an RpcFrame: the arguments in a request, the
// results in a reply.
struct RpcCall
{
    // Reply status of a call.
    enum Status : uint8_t {
        Called = 0,
        NoSuchContext = 1,
        NoSuchMethod = 2
    };

    std::vector<ScriptVariant> values;
    std::string method;
    uint8_t status = Called;
};
