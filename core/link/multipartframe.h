#pragma once

#include <cstdint>
#include <vector>

#include "core/link/socketframe.h"

namespace Korvex {

// One part of a message that a link split because it was too large for one
// message. All parts of a message share the message id.
class MultipartFrame : public SocketFrame
{
public:
    // Size of the fixed header before the data bytes.
    static constexpr uint32_t headerSize = 20;

    MultipartFrame();
    MultipartFrame(const MultipartFrame &other);
    MultipartFrame &operator=(const MultipartFrame &other);

    int readFromByteStream(ByteStream &stream) override;
    // Reads like readFromByteStream but leaves `data` as it is: the part's
    // bytes stay in the stream's buffer, where `bytes` points (until that
    // buffer changes), `length` of them.
    int readInPlace(ByteStream &stream, const char *&bytes, uint32_t &length);
    int writeToByteStream(ByteStream &stream) override;
    int64_t announcedSize(ByteStream &stream) override;

    uint32_t partIndex = 0;
    uint32_t partCount = 1;
    uint64_t messageId = 0;
    std::vector<char> data;
};

} // namespace Korvex
