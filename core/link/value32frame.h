#pragma once

#include <cstdint>

#include "core/link/socketframe.h"

namespace Korvex {

// One unsigned 32-bit value, for simple peers.
class Value32Frame : public SocketFrame
{
public:
    Value32Frame() = default;
    explicit Value32Frame(uint32_t v) : value(v) {}

    int readFromByteStream(ByteStream &stream) override;
    int writeToByteStream(ByteStream &stream) override;

    uint32_t value = 0;
};

} // namespace Korvex
