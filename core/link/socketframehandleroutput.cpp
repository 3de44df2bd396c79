// The writing half of a link: frames queued from any thread, and the
// cycle's acknowledgements, line test, hello and frames written in one piece.
#include "core/link/socketframehandler.h"

#include <algorithm>

#include "core/io/bytestream.h"
#include "core/link/multipartframe.h"
#include "core/link/socketframe.h"
#include "core/link/socketframehandlersettings.h"
#include "core/link/splitmessage.h"
#include "core/log/logcontext.h"
#include "core/log/logmessage.h"
#include "core/net/abstractchannel.h"

namespace Korvex {

namespace {

// Output gathered in a cycle is written once it reaches this size.
constexpr std::ptrdiff_t kOutputChunk = 256 * 1024;

} // namespace

// ---- sending ------------------------------------------------------------

bool SocketFrameHandler::queueFrame(SocketFrame *frame, bool labelCheck, bool releaseFrame)
{
    // The label check and the count happen here, before the frame reaches the queue; a refused
    // frame leaves the counts as they were.
    const uint32_t label = frame->getLabel();
    bool accepted = true;
    int32_t count = 0;
    {
        // Check and count in one step, so two senders cannot both pass the
        // check for one label.
        std::lock_guard<std::mutex> guard(m_labelLock);
        count = m_labelCounts[label];
        // Label 0 is not counted, so frames carrying it pass the check however many are queued.
        if (labelCheck && count != 0)
            accepted = false;
        else if (label != 0)
            m_labelCounts[label] = count + 1;
    }
    KORVEX_LOG(m_log, 7) << "SocketFrameHandler::queueFrame labelCheck " << (labelCheck ? 1 : 0)
                         << " getLabelQueueCount " << count;
    if (accepted)
        enqueueCounted(frame);
    // Only the caller's reference goes here, accepted or not; a queued frame is held by the
    // queue's own reference or by its encoded copy.
    if (releaseFrame)
        release(frame);
    return accepted;
}

int32_t SocketFrameHandler::getLabelQueueCount(uint32_t label)
{
    std::lock_guard<std::mutex> guard(m_labelLock);
    return m_labelCounts[label];
}

int32_t SocketFrameHandler::queueSlots(SocketFrame *frame)
{
    // A split frame counts as the parts it is written as.
    if (frame->isPart()) {
        // This must give the number that enqueueCounted added, or a label's count would not return
        // to zero once its frames are sent.
        if (const auto *parts = dynamic_cast<const SplitMessage *>(frame))
            return static_cast<int32_t>(parts->partCount());
    }
    return 1;
}

void SocketFrameHandler::countLabel(uint32_t label, int32_t delta)
{
    if (label == 0 || delta == 0)
        return;
    std::lock_guard<std::mutex> guard(m_labelLock);
    m_labelCounts[label] += delta;
}

void SocketFrameHandler::enqueue(SocketFrame *frame)
{
    countLabel(frame->getLabel(), 1);
    enqueueCounted(frame);
}

// The caller has already counted one slot for the label.
void SocketFrameHandler::enqueueCounted(SocketFrame *frame)
{
    const bool multipart = typed() && m_settings->multipart;
    if (multipart && frame->sizeExceedsLimit()) {
        // Its parts, as MultipartAssembler::split makes them, in one slot.
        auto *parts = new SplitMessage(*frame, m_settings->partSize, m_nextMessageId.fetch_add(1));
        // With partSize 500, a frame of 1200 encoded bytes makes 3 parts, so 2 are added to the
        // slot already counted. This comes before the push because the frame may be popped, and
        // its 3 slots subtracted, at once.
        countLabel(frame->getLabel(), static_cast<int32_t>(parts->partCount()) - 1);
        pushOutgoing(parts, false);
    } else {
        pushOutgoing(frame, true);
    }
    m_wakeSignal.raise();
}

bool SocketFrameHandler::pushOutgoing(SocketFrame *frame, bool addReference)
{
    // The reference is taken before the push: once queued, the frame can be popped and released by
    // the link thread.
    if (addReference)
        addRef(frame);
    if (m_outgoing.push(frame))
        return true;
    // The label is read before the release, which may destroy the frame.
    countLabel(frame->getLabel(), -queueSlots(frame));
    release(frame);
    LogMessage(m_log, 1) << "pushing to queue failed";
    return false;
}

int32_t SocketFrameHandler::writeOutput()
{
    std::lock_guard<std::recursive_mutex> guard(m_channelLock);
    // The 0 for a missing channel reaches flushOutput as a failed write.
    if (!m_channel)
        return 0;
    return m_channel->Write(m_output.data(), static_cast<uint32_t>(m_output.size()));
}

bool SocketFrameHandler::flushOutput()
{
    if (m_output.size() == 0)
        return true;
    const int32_t written = writeOutput();
    m_output.clear();
    if (written == 0)
        return false;
    // The first time feeds the timeout in checkAcknowledge, the second the idle test in
    // writeMessages.
    m_lastWrite = m_lastLineActivity = TimeStamp::now();
    m_movedBytes = true;
    return true;
}

void SocketFrameHandler::beginMessage()
{
    m_output.setWriteOffset(m_output.size());
}

bool SocketFrameHandler::writeMessages()
{
    // Everything due in this cycle goes out in one write.
    const TimeStamp now = TimeStamp::now();
    // Run in each writing cycle, so incomplete messages expire even when no further part arrives.
    m_reassembly.expire(now, m_settings->partExpiry, m_log);
    m_output.clear();
    if (typed() && m_settings->lineTest && now - m_lastLineActivity > m_settings->lineTestAfter
        && m_outgoing.empty()) {
        if (!sendLineTest())
            return false;
    }
    // Acknowledgements go ahead of frames and do not wait for the window: two peers with full
    // windows would otherwise each wait for the other.
    if (!queueAcknowledgements())
        return false;
    if (m_helloPending) {
        m_helloPending = false;
        beginMessage();
        ByteStream stream(&m_output, m_settings->byteOrder);
        // After the type byte come 4 + 4 + 8 = 16 bytes, the payload readHello requires. The peer
        // takes 80% of the size as its window: 1000 gives 800.
        stream.put8(msgBufferSize)
            .put32(channelBufferSize())
            .put32(protocolVersion)
            .put64(static_cast<uint64_t>(TimeStamp::now().microseconds()));
    }
    // Asked again before each frame, since sendNext uses up the window.
    while (canSend()) {
        if (!sendNext())
            return false;
        if (m_output.size() >= kOutputChunk && !flushOutput())
            return false;
    }
    return flushOutput();
}

bool SocketFrameHandler::queueAcknowledgements()
{
    while (m_ackDue > 0) {
        // An acknowledgement carries a 32-bit count, so a larger debt is spread over several.
        const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(m_ackDue, UINT32_MAX));
        m_ackDue -= count;
        if (!sendAck(count))
            return false;
    }
    return true;
}

bool SocketFrameHandler::acknowledgeNow()
{
    // Between cycles the output is empty: the acknowledgement goes alone.
    return queueAcknowledgements() && flushOutput();
}

bool SocketFrameHandler::canSend() const
{
    if (m_outgoing.empty())
        return false;
    if (!acknowledging())
        return true;
    // The window is compared before the next frame's size is known. With a window of 800 and 799
    // bytes outstanding, a frame of 5000 still goes out; then sending stops until the count falls
    // below 800. A frame larger than the window can therefore be sent.
    return m_unacknowledged.load() < static_cast<int64_t>(m_maxS.load());
}

bool SocketFrameHandler::sendNext()
{
    SocketFrame *frame = nullptr;
    if (!m_outgoing.pop(frame))
        return true;
    // From here the label no longer counts this frame, whether it is written or dropped.
    countLabel(frame->getLabel(), -queueSlots(frame));
    // A frame whose sender gave it up (a request already answered as
    // failed) is dropped unsent.
    if (frame->isCancelled()) {
        release(frame);
        return true;
    }
    const std::ptrdiff_t start = m_output.size();
    beginMessage();
    ByteStream stream(&m_output, m_settings->byteOrder);
    // For a split message this is the type byte of the first part only; SplitMessage writes those
    // of the later parts itself.
    if (typed())
        stream.put8(frame->isPart() ? msgMultipart : msgPlain);
    const int result = frame->writeToByteStream(stream);
    release(frame);
    // The frame wrote what its reader accepts and left out the rest.
    if (result != 0)
        LogMessage(m_log, 3) << "MessageHandler: a frame was sent without the parts it could not write.";
    if (acknowledging()) {
        // The type byte is included, as in the length the receiver adds to its m_ackDue, so both
        // sides count the same bytes.
        const int64_t sum = int64_t(m_unacknowledged.load()) + (m_output.size() - start);
        m_unacknowledged.store(sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum));
    }
    return true;
}

bool SocketFrameHandler::sendAck(uint32_t count)
{
    // Only gathered here; flushOutput sends it. It is not added to m_unacknowledged, because the
    // receiver acknowledges frame messages only.
    beginMessage();
    ByteStream stream(&m_output, m_settings->byteOrder);
    stream.put8(msgAck).put32(count);
    return true;
}

bool SocketFrameHandler::sendLineTest()
{
    beginMessage();
    ByteStream stream(&m_output, m_settings->byteOrder);
    stream.put8(msgLineTest);
    return true;
}

void SocketFrameHandler::checkAcknowledge()
{
    if (!acknowledging())
        return;
    const TimeStamp now = TimeStamp::now();
    // A full window with no write for the timeout means the acknowledgements are taken as lost.
    // Clearing the count lets canSend pass again; otherwise the queue would stay blocked. Should
    // one still arrive late, parseInput keeps the count from going below 0.
    if (m_unacknowledged.load() >= static_cast<int64_t>(m_maxS.load())
        && now - m_lastWrite > m_settings->_acknowledgeTimeout) {
        LogMessage(m_log, 3) << "Acknowledge not recieved! _lastWrite=" << m_lastWrite.toText(true, false)
                             << " now:" << now.toText(true, false)
                             << " _acknowledgeTimeout=" << m_settings->_acknowledgeTimeout.toText(true, false);
        m_unacknowledged.store(0);
    }
}

} // namespace Korvex
