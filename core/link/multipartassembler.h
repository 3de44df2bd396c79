#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/time/timestamp.h"

class LogContext;

namespace Korvex {

class MultipartFrame;
class SocketFrame;

// Splits frames too large for one link message into MultipartFrame parts,
// and puts received parts together again. Splitting runs on the thread that
// queues a frame; the reassembly records belong to the link thread.
class MultipartAssembler
{
public:
    enum AddResult {
        Pending,  // the message waits for more parts
        Complete, // all parts are there; the message bytes were handed out
        Dropped   // the part was ignored or its message was dropped
    };

    // Encodes `frame` big-endian and cuts it into parts of at most
    // `partSize` bytes, all with `messageId` and the frame's label. Each part
    // carries one reference for the caller.
    static std::vector<MultipartFrame *> split(SocketFrame &frame, uint32_t partSize,
                                               uint64_t messageId);

    void setLimits(uint32_t maxPartCount, uint32_t maxMessageSize);

    // Takes a copy of `part`'s bytes. A part whose index arrived before is
    // ignored; a part whose count disagrees with its message's earlier parts
    // drops the message, as does a message that grows beyond the size
    // limit. A complete message's bytes are swapped into `message`.
    AddResult add(const MultipartFrame &part, TimeStamp now, std::vector<char> &message,
                  LogContext *log = nullptr);
    // The same for a part whose bytes are held apart from it (`part.data`
    // is not looked at).
    AddResult add(const MultipartFrame &part, const char *bytes, std::size_t length, TimeStamp now,
                  std::vector<char> &message, LogContext *log = nullptr);
    // Takes back the bytes of a message handed out, once they were used,
    // for the next message to be put together in: no allocation, growth or
    // release of a whole message's room per message.
    void reuse(std::vector<char> &message);
    // Drops every message whose last part came longer than `expiry` ago.
    void expire(TimeStamp now, TimeStamp expiry, LogContext *log);

    size_t pendingMessages() const { return m_records.size(); }
    void clear() { m_records.clear(); }

private:
    struct Record
    {
        uint32_t expectedParts = 0;
        uint32_t receivedParts = 0;
        TimeStamp lastArrival;
        uint64_t bytes = 0;
        // Parts 0 to joinedParts - 1, one after the other.
        uint32_t joinedParts = 0;
        std::vector<char> joined;
        // Parts that came before one of lower index, keyed by index, so a
        // missing part is never read and a huge announced count allocates
        // nothing up front.
        std::map<uint32_t, std::vector<char>> parts;
    };

    std::map<uint64_t, Record> m_records;
    std::vector<char> m_spare;
    uint32_t m_maxPartCount = 100000;
    uint32_t m_maxMessageSize = 256u * 1024u * 1024u;
};

} // namespace Korvex
