/*
 * Stands in for a real transport, so that code reading and writing a channel can be tested without
 * sockets or timing. A test queues chunks with add and addFailure; WaitForData looks at the front
 * chunk and ReadRaw uses it up, while written, waits and reads record what the code under test
 * did. bytesOf builds the byte strings for such scripts.
 */
#pragma once

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/net/abstractchannel.h"

// A channel that plays a script: each ReadRaw hands out the next chunk (at
// most the asked maximum), an empty chunk reads as "nothing there", and a
// chunk marked failed reports a transport failure. Written bytes are kept.
class ScriptedChannel : public Korvex::AbstractChannel
{
public:
    struct Chunk
    {
        std::string bytes;
        bool failed = false;
    };

    ScriptedChannel()
        : AbstractChannel(nullptr)
    {
        setState(StateConnected);
    }

    void add(const std::string &bytes) { chunks.push_back({bytes, false}); }
    void addFailure() { chunks.push_back({std::string(), true}); }

    bool Open() override { setState(StateConnected); return true; }
    bool Close() override { setState(StateClosed); return true; }
    bool WaitForData(TimeStamp timeout) override
    {
        // Returns at once and only notes the asked time. An empty chunk in front gives false and
        // stays there until a ReadRaw removes it; a failure counts as ready, so that the reader
        // comes to fetch it.
        waits.push_back(timeout.microseconds());
        return !chunks.empty() && (!chunks.front().bytes.empty() || chunks.front().failed);
    }
    uint32_t ReadRaw(void *destination, uint32_t maximum, bool &failed) override
    {
        ++reads;
        failed = false;
        if (chunks.empty())
            return 0;
        Chunk &c = chunks.front();
        if (c.failed) {
            failed = true;
            chunks.pop_front();
            return 0;
        }
        // A chunk larger than the maximum is handed out in parts: "abcde" read with a maximum of 2
        // gives "ab" and leaves "cde" in front.
        const uint32_t n = std::min<uint32_t>(maximum, static_cast<uint32_t>(c.bytes.size()));
        std::memcpy(destination, c.bytes.data(), n);
        c.bytes.erase(0, n);
        if (c.bytes.empty())
            chunks.pop_front();
        return n;
    }
    int32_t WriteRaw(const void *bytes, uint32_t length) override
    {
        if (refuseWrites)
            return 0;
        written.append(static_cast<const char *>(bytes), length);
        return static_cast<int32_t>(length);
    }

    std::deque<Chunk> chunks;
    std::string written;
    std::vector<int64_t> waits;
    int reads = 0;
    bool refuseWrites = false;
};

inline std::string bytesOf(std::initializer_list<int> values)
{
    // Filled byte by byte, so zeros inside the list are kept.
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}
