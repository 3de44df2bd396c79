#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "core/link/socketframehandlersettings.h"
#include "core/link/socketframehandlertemplate.h"
#include "core/link/value32frame.h"
#include "core/rpc/rpcsettings.h"
#include "core/tests/eventually.h"

// A frame of arbitrary bytes: a four-byte length, then the bytes. Its
// payload estimate is its size, so large ones are split by the link.
class BlobFrame : public Korvex::SocketFrame
{
public:
    BlobFrame() = default;
    explicit BlobFrame(std::string b) : bytes(std::move(b)) {}

    int readFromByteStream(ByteStream &stream) override
    {
        ByteBuffer &buffer = *stream.buffer();
        if (!buffer.require(4))
            return ReadIncomplete;
        const std::ptrdiff_t start = buffer.readOffset();
        const uint32_t n = stream.readU32();
        const char *p = buffer.readPointer(n);
        if (!p) {
            buffer.setReadOffset(start);
            return ReadIncomplete;
        }
        bytes.assign(p, n);
        buffer.skip(n);
        return ReadComplete;
    }
    int writeToByteStream(ByteStream &stream) override
    {
        stream.put32(static_cast<uint32_t>(bytes.size()));
        stream.putBytes(bytes.data(), bytes.size());
        return 0;
    }
    uint32_t payloadSize() override { return static_cast<uint32_t>(bytes.size()); }

    std::string bytes;
};

// Records what arrives; with echo on answers each frame.
template <class F>
class RecordingHandler : public Korvex::SocketFrameHandlerTemplate<F>
{
public:
    using Korvex::SocketFrameHandlerTemplate<F>::SocketFrameHandlerTemplate;
    ~RecordingHandler() override { this->stop(); }

    bool echo = false;

    std::vector<F> received() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_received;
    }
    size_t count() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_received.size();
    }

    // Open to tests that drive the steps without the thread.
    using Korvex::SocketFrameHandler::step;

protected:
    bool handleTyped(F *frame, F *reply) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_received.push_back(*frame);
        }
        if (!echo)
            return false;
        *reply = *frame;
        answer(reply);
        return true;
    }

private:
    static void answer(Korvex::Value32Frame *reply) { reply->value += 1; }
    static void answer(BlobFrame *) {}

    mutable std::mutex m_lock;
    std::vector<F> m_received;
};

using ValueHandler = RecordingHandler<Korvex::Value32Frame>;
using BlobHandler = RecordingHandler<BlobFrame>;

// The settings remote calls use, with times small enough for tests.
inline void useFullProtocol(Korvex::SocketFrameHandlerSettings &s)
{
    useRemoteCallSettings(s);
    s.reconnectPause = TimeStamp(0.02);
}
