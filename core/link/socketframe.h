#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/time/timestamp.h"

class ByteStream;
class LogContext;

namespace Korvex {

class AbstractChannel;

// Base of every message read from or written to a byte stream. Frames live on
// the heap and are shared by an atomic reference count: one frame may wait in
// the queues of several links whose threads release it independently.
class SocketFrame
{
public:
    // Results of readFromByteStream.
    enum ReadResult : int {
        ReadComplete = 0,   // the frame's bytes were read
        ReadIncomplete = 1, // more bytes are needed; nothing is consumed
        ReadBroken = 2      // the bytes can never form this frame
    };
    // Results of readFromChannel; kept apart from the reader's own codes.
    enum ChannelReadResult : int {
        ChannelDecoded = 0,
        ChannelBroken = 1,
        ChannelNothing = 2
    };

    // Frames whose payload estimate exceeds this are split by links that
    // enable multipart.
    static const uint32_t sizeLimit;

    SocketFrame();
    SocketFrame(const SocketFrame &other);
    SocketFrame &operator=(const SocketFrame &other);
    virtual ~SocketFrame();

    // Decodes the frame from the stream's read position.
    virtual int readFromByteStream(ByteStream &stream) = 0;
    // Encodes the frame at the stream's write position; 0, or non-zero when
    // the frame cannot be written in a form its reader accepts.
    virtual int writeToByteStream(ByteStream &stream) = 0;
    // The encoded size of the frame starting at the stream's read position,
    // when its header says it and the header is there; -1 otherwise. Lets a
    // link refuse an oversized frame before buffering its bytes.
    virtual int64_t announcedSize(ByteStream &stream);
    virtual bool sizeExceedsLimit();
    // An estimate of the frame's content in bytes.
    virtual uint32_t payloadSize();

    uint32_t getLabel() const { return m_label; }
    void setLabel(uint32_t label) { m_label = label; }
    bool isPart() const { return m_part; }
    TimeStamp time() const { return m_time; }
    int32_t referenceCount() const { return m_refs.load(); }

    // A frame whose flag is set when its turn to be sent comes is dropped.
    using CancelFlag = std::shared_ptr<const std::atomic<bool>>;
    void setCancelFlag(CancelFlag flag) { m_cancel = std::move(flag); }
    const CancelFlag &cancelFlag() const { return m_cancel; }
    bool isCancelled() const { return m_cancel && m_cancel->load(); }

    // Encodes the frame and writes it with one Write.
    bool writeToChannel(LogContext *log, AbstractChannel &channel);
    // Reads until the frame decodes: retries + 1 attempts 10 ms apart, bytes
    // accumulating. ChannelDecoded, ChannelBroken or ChannelNothing.
    int readFromChannel(LogContext *log, AbstractChannel &channel, uint32_t maximum, int retries);

    friend void addRef(SocketFrame *frame);
    friend void release(SocketFrame *frame);

protected:
    void setPart(bool part) { m_part = part; }

private:
    TimeStamp m_time;
    uint32_t m_label = 0;
    bool m_part = false;
    CancelFlag m_cancel;
    std::atomic<int32_t> m_refs{1};
};

void addRef(SocketFrame *frame);
// Drops one reference; the last one deletes the frame. Null is ignored.
void release(SocketFrame *frame);

} // namespace Korvex
