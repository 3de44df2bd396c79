#pragma once

#include <cstdint>

#include "core/link/socketframe.h"

namespace Korvex {

// Two unsigned 32-bit values, first before second, for simple peers.
class Value32PairFrame : public SocketFrame
{
public:
    Value32PairFrame() = default;
    Value32PairFrame(uint32_t a, uint32_t b) : first(a), second(b) {}

    int readFromByteStream(ByteStream &stream) override;
    int writeToByteStream(ByteStream &stream) override;

    uint32_t first = 0;
    uint32_t second = 0;
};

} // namespace Korvex
