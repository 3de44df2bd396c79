#pragma once

#include <cstdint>
#include <vector>

#include "core/link/socketframe.h"

namespace Korvex {

// A frame too large for one link message, encoded once (big-endian) and
// written as the run of multipart messages that MultipartAssembler::split
// makes of it, each part's bytes taken straight from that one encoding: a
// single queue slot and no part objects, so a large frame costs one copy on
// its way into the socket. The part headers are in the stream's byte order;
// the link writes the first part's type byte, this frame the others'.
class SplitMessage : public SocketFrame
{
public:
    SplitMessage(SocketFrame &frame, uint32_t partSize, uint64_t messageId);
    ~SplitMessage() override;

    SplitMessage(const SplitMessage &) = delete;
    SplitMessage &operator=(const SplitMessage &) = delete;

    uint32_t partCount() const { return m_partCount; }

    // Never read: the peer reads the parts.
    int readFromByteStream(ByteStream &stream) override;
    int writeToByteStream(ByteStream &stream) override;

private:
    std::vector<char> *m_encoding;
    std::size_t m_encodedSize = 0;
    uint32_t m_partSize;
    uint32_t m_partCount = 1;
    uint64_t m_messageId;
};

} // namespace Korvex
