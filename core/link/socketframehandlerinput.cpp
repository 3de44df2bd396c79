// The reading half of a link: bytes off the channel, cut into messages,
// frames handed to the handler.
#include "core/link/socketframehandler.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "core/io/bytestream.h"
#include "core/link/multipartframe.h"
#include "core/link/socketframe.h"
#include "core/link/socketframehandlersettings.h"
#include "core/log/logcontext.h"
#include "core/log/logmessage.h"
#include "core/net/abstractchannel.h"

namespace Korvex {

namespace {

// Payload bytes after the type byte of the fixed-size messages.
constexpr std::ptrdiff_t kAckPayload = 4;
constexpr std::ptrdiff_t kHelloPayload = 16;
// Bytes asked of the channel per read when a link reads while full.
constexpr uint32_t kReadChunk = 65536;
// Bytes read in one cycle at most, so that a peer that never pauses cannot
// keep the link from writing.
constexpr int64_t kReadPerCycle = 1 << 20;
// Received bytes acknowledged at once, before the cycle ends: a sender
// whose window the rest of a long cycle would fill keeps sending meanwhile.
constexpr uint64_t kAckAtOnce = 128 * 1024;

} // namespace

int SocketFrameHandler::readMessageType()
{
    if (!typed())
        return msgPlain;
    ByteStream stream(&m_input, m_settings->byteOrder);
    uint8_t type = 0;
    stream.get8(type);
    return type;
}

SocketFrame *SocketFrameHandler::freshReceiveFrame()
{
    // A frame that was read into, or that a handler may still hold, is not
    // reused: every message starts from a new one.
    if (!m_receiveFrame || m_receiveFrameUsed) {
        release(m_receiveFrame);
        m_receiveFrame = createFrame(1);
    }
    m_receiveFrameUsed = true;
    return m_receiveFrame;
}

bool SocketFrameHandler::readMessages()
{
    int64_t total = 0;
    for (;;) {
        // While the input ends inside a message, the rest of it is read in
        // large reads within this cycle, whatever bufferSize asks: a
        // message larger than a read then costs no cycle (and no wait) per
        // read.
        const bool pending = m_input.size() > 0;
        const uint32_t chunk = m_settings->readWhileFull || pending ? std::max(m_settings->bufferSize, kReadChunk)
                                                                    : m_settings->bufferSize;
        uint32_t k = 0;
        bool failed = false;
        bool connected = false;
        {
            std::lock_guard<std::recursive_mutex> guard(m_channelLock);
            if (!m_channel)
                return true;
            const std::ptrdiff_t s = m_input.size();
            m_input.setWriteOffset(s);
            char *into = m_input.writePointer(chunk);
            k = into ? m_channel->ReadNow(into, chunk, failed) : 0;
            m_input.resize(s + k);
            connected = m_channel->IsConnected();
        }
        // A channel that closed itself is reopened by the next cycle; one
        // that failed and stayed open is a broken link.
        if (failed)
            return !connected;
        if (k == 0)
            return true;
        total += k;
        m_receivedSomething = true;
        m_movedBytes = true;
        // Cut after every read: what waits in the input is never more than
        // one message and one read.
        if (!parseInput())
            return false;
        if (m_ackDue >= kAckAtOnce && !acknowledgeNow())
            return false;
        const bool more = m_settings->readWhileFull || m_input.size() > 0;
        if (!more || k < chunk || total >= kReadPerCycle)
            return true;
    }
}

void SocketFrameHandler::dropPendingMessage(const char *why)
{
    LogMessage(m_log, 3) << "MessageHandler: pending message " << why << ' ' << m_settings->maxFrameSize
                         << " bytes.";
    onBrokenMessage(nullptr);
    m_input.clear();
}

bool SocketFrameHandler::parseInput()
{
    // Messages are taken off by moving a start offset; the bytes before it
    // are dropped once at the end, so the cost is linear in the bytes.
    std::ptrdiff_t start = 0;
    while (start < m_input.size()) {
        m_input.resetRead();
        m_input.setReadOffset(start);
        const int type = readMessageType();
        ReadOutcome outcome = StopReading;
        switch (type) {
        case msgPlain:
        case msgMultipart:
            outcome = readFrameMessage(type, start);
            break;
        case msgAck: {
            if (!m_input.require(kAckPayload))
                break;
            ByteStream stream(&m_input, m_settings->byteOrder);
            uint32_t count = 0;
            stream.get32(count);
            if (acknowledging()) {
                const int64_t left = int64_t(m_unacknowledged.load()) - int64_t(count);
                m_unacknowledged.store(left < 0 ? 0 : static_cast<int32_t>(left));
            }
            outcome = NextMessage;
            break;
        }
        case msgLineTest:
            outcome = NextMessage;
            break;
        case msgBufferSize:
            outcome = readHello();
            break;
        default:
            m_input.clear();
            LogMessage(m_log, 3) << "MessageHandler: invalid type of ChannelMessage. " << type << " "
                                 << TimeStamp::now().toText(true, false) << " _OkMessages=" << m_okMessages.load();
            return true;
        }
        if (outcome == LinkBroken)
            return false;
        if (outcome == Oversize) {
            dropPendingMessage("announces more than");
            return true;
        }
        if (outcome == StopReading) {
            // An incomplete message waits for more bytes, but not beyond the
            // largest frame a peer may send.
            if (m_input.size() - start > static_cast<std::ptrdiff_t>(m_settings->maxFrameSize)) {
                dropPendingMessage("exceeds");
                return true;
            }
            break;
        }
        start = m_input.readOffset();
    }
    m_input.consume(start);
    m_input.resetRead();
    return true;
}

SocketFrameHandler::ReadOutcome SocketFrameHandler::readHello()
{
    if (!m_input.require(kHelloPayload))
        return StopReading;
    ByteStream stream(&m_input, m_settings->byteOrder);
    uint32_t size = 0;
    uint32_t version = 0;
    uint64_t time = 0;
    stream.get32(size).get32(version).get64(time);
    // A window of 0 would stop the link for good.
    const uint64_t window = uint64_t(size) * 8 / 10;
    m_maxS.store(window == 0 ? 1 : static_cast<uint32_t>(window));
    const TimeStamp offset = TimeStamp::now() - TimeStamp::fromMicroseconds(static_cast<int64_t>(time));
    m_remoteClockOffset.store(offset.microseconds());
    if (version != protocolVersion) {
        LogMessage(m_log, 3) << "Remote version is  " << version << ", but mine is " << protocolVersion;
        m_input.clear();
        return LinkBroken;
    }
    LogMessage(m_log, 5) << "Recieved buffer size = " << size << ", _MaxS=" << m_maxS.load()
                         << ", remote time is " << offset.toText(true, false) << " in past compare to me. ("
                         << static_cast<long long>(offset.microseconds()) << " us)";
    return NextMessage;
}

SocketFrameHandler::ReadOutcome SocketFrameHandler::readFrameMessage(int type, std::ptrdiff_t start)
{
    SocketFrame *frame = type == msgPlain ? freshReceiveFrame() : m_partFrame;
    const std::ptrdiff_t frameStart = m_input.readOffset();
    {
        // A frame whose header gives its size is not decoded before all of
        // it is there: decoding the same partial frame again after every
        // read would cost the square of its size.
        ByteStream header(&m_input, m_settings->byteOrder);
        const int64_t announced = frame->announcedSize(header);
        m_input.resetRead();
        m_input.setReadOffset(frameStart);
        if (announced >= 0 && m_input.size() - frameStart < announced) {
            if ((frameStart - start) + announced > int64_t(m_settings->maxFrameSize))
                return Oversize;
            return StopReading;
        }
    }
    ByteStream stream(&m_input, m_settings->byteOrder);
    int r = SocketFrame::ReadBroken;
    // A part's bytes are not copied out of the input: the reassembly takes
    // them from there.
    const char *partBytes = nullptr;
    uint32_t partLength = 0;
    try {
        r = type == msgPlain ? frame->readFromByteStream(stream)
                             : m_partFrame->readInPlace(stream, partBytes, partLength);
    } catch (const std::exception &e) {
        m_input.clear();
        LogMessage(m_log, 3) << "MessageHandler::readMessages exception: " << e.what();
        return LinkBroken;
    }
    if (r == SocketFrame::ReadIncomplete || m_input.readFailed()) {
        // The length in a frame's header is checked before its bytes are
        // waited for.
        m_input.resetRead();
        m_input.setReadOffset(frameStart);
        ByteStream header(&m_input, m_settings->byteOrder);
        const int64_t announced = frame->announcedSize(header);
        if (announced >= 0 && (frameStart - start) + announced > int64_t(m_settings->maxFrameSize))
            return Oversize;
        return StopReading;
    }
    if (r != SocketFrame::ReadComplete) {
        onBrokenMessage(frame);
        m_input.clear();
        // Nothing is left to parse; the loop ends on the empty buffer.
        return NextMessage;
    }
    m_okMessages.fetch_add(1);
    const std::ptrdiff_t end = m_input.readOffset();
    if (acknowledging())
        m_ackDue += static_cast<uint64_t>(end - start);
    try {
        if (type == msgPlain)
            dispatch(frame);
        else
            dispatchParts(m_partFrame, partBytes, partLength);
    } catch (...) {
        // A handler that throws ends the thread; the message it was given
        // is not left behind to be handed out again.
        m_input.consume(end);
        m_input.resetRead();
        throw;
    }
    m_input.resetRead();
    m_input.setReadOffset(end);
    return NextMessage;
}

void SocketFrameHandler::dispatch(SocketFrame *frame)
{
    if (frame->isPart()) {
        auto *part = static_cast<MultipartFrame *>(frame);
        dispatchParts(part, part->data.data(), part->data.size());
        return;
    }
    dispatchWhole(frame);
}

void SocketFrameHandler::dispatchWhole(SocketFrame *frame)
{
    // A link its owner let go of hands nothing more to that owner.
    if (m_self)
        return;
    // Released also when the handler throws (the exception ends the thread).
    std::unique_ptr<SocketFrame, void (*)(SocketFrame *)> reply(createFrame(0), &release);
    if (handleFrame(frame, reply.get()))
        enqueue(reply.get());
}

void SocketFrameHandler::dispatchParts(MultipartFrame *part, const char *bytes, std::size_t length)
{
    std::vector<char> message;
    if (m_reassembly.add(*part, bytes, length, TimeStamp::now(), message, m_log) != MultipartAssembler::Complete)
        return;
    ByteBuffer buffer(message.data(), message.data() + message.size());
    ByteStream stream(&buffer, byteOrderMode(1, 1, 1));
    SocketFrame *frame = freshReceiveFrame();
    int r = SocketFrame::ReadBroken;
    try {
        r = frame->readFromByteStream(stream);
    } catch (const std::exception &e) {
        LogMessage(m_log, 3) << "MessageHandler::readMessages exception: " << e.what();
        return;
    }
    if (r == SocketFrame::ReadComplete)
        dispatchWhole(frame);
    m_reassembly.reuse(message);
}

void SocketFrameHandler::onBrokenMessage(SocketFrame *)
{
    LogMessage(m_log, 3) << "MessageHandler: broken message recieved. " << TimeStamp::now().toText(true, false);
}

bool SocketFrameHandler::handleFrame(SocketFrame *, SocketFrame *)
{
    return false;
}

} // namespace Korvex
