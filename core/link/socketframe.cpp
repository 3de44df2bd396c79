/*
 * Gives frames their shared lifetime and their channel input and output. The channel methods call
 * the virtual writeToByteStream and readFromByteStream, so a subclass supplies the encoding. A
 * frame starts with one reference, and the release that takes the last one deletes it.
 */
#include "core/link/socketframe.h"

#include <chrono>
#include <thread>
#include <vector>

#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "core/log/logcontext.h"
#include "core/log/logmessage.h"
#include "core/net/abstractchannel.h"

namespace Korvex {

const uint32_t SocketFrame::sizeLimit = 500;

SocketFrame::SocketFrame()
    : m_time(TimeStamp::now())
{
}

// The reference count is not copied: the new frame starts with its own single reference.
SocketFrame::SocketFrame(const SocketFrame &other)
    : m_time(other.m_time)
    , m_label(other.m_label)
    , m_part(other.m_part)
    , m_cancel(other.m_cancel)
{
}

SocketFrame &SocketFrame::operator=(const SocketFrame &other)
{
    m_time = other.m_time;
    m_label = other.m_label;
    m_part = other.m_part;
    m_cancel = other.m_cancel;
    return *this;
}

SocketFrame::~SocketFrame() = default;

bool SocketFrame::sizeExceedsLimit()
{
    return payloadSize() > sizeLimit;
}

int64_t SocketFrame::announcedSize(ByteStream &)
{
    return -1;
}

uint32_t SocketFrame::payloadSize()
{
    return 0;
}

bool SocketFrame::writeToChannel(LogContext *log, AbstractChannel &channel)
{
    std::vector<char> bytes;
    ByteBuffer buffer(&bytes);
    ByteStream stream(&buffer, byteOrderMode(1, 1, 1));
    writeToByteStream(stream);
    const auto size = buffer.size();
    if (isLogEnabled(log, 7))
        LogMessage(log, 7) << "Write: " << LogBytes{buffer.data(), static_cast<uint32_t>(size)};
    return channel.Write(buffer.data(), static_cast<uint32_t>(size)) == size;
}

int SocketFrame::readFromChannel(LogContext *log, AbstractChannel &channel, uint32_t maximum, int retries)
{
    std::vector<char> bytes;
    ByteBuffer buffer(&bytes);
    ByteStream stream(&buffer, byteOrderMode(1, 1, 1));
    int attempts = retries;
    for (bool first = true;; first = false) {
        if (!first)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        buffer.resetRead();
        const auto s = buffer.size();
        char *into = buffer.writePointer(maximum);
        const uint32_t k = into ? channel.Read(into, maximum) : 0;
        // Cuts off the room the channel did not fill: with 100 bytes held, a maximum of 50 and 20
        // read, the size becomes 120.
        buffer.resize(s + k);
        if (k > 0) {
            buffer.advanceWrite(k);
            if (isLogEnabled(log, 7))
                LogMessage(log, 7) << "Read: " << LogBytes{buffer.data(), k};
            const int r = readFromByteStream(stream);
            if (r == ReadComplete)
                return ChannelDecoded;
            if (r == ReadBroken)
                return ChannelBroken;
            if (r != ReadIncomplete)
                return ChannelNothing;
        }
        // Reached after an empty read as well as an incomplete frame; retries of 2 allow three
        // reads with two sleeps.
        if (attempts <= 0)
            return ChannelNothing;
        --attempts;
    }
}

void addRef(SocketFrame *frame)
{
    // Relaxed order is enough, because the caller must already hold a reference that keeps the
    // frame alive.
    if (frame)
        frame->m_refs.fetch_add(1, std::memory_order_relaxed);
}

void release(SocketFrame *frame)
{
    // fetch_sub returns the count before it, so 1 marks the last holder; acq_rel lets the deleting
    // thread see what earlier holders wrote.
    if (frame && frame->m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete frame;
}

} // namespace Korvex
