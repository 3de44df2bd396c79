#include "core/link/socketframehandler.h"

#include <chrono>
#include <exception>
#include <memory>

#include "core/io/bytestream.h"
#include "core/link/multipartframe.h"
#include "core/link/socketframe.h"
#include "core/link/socketframehandlersettings.h"
#include "core/log/logcontext.h"
#include "core/log/logmessage.h"
#include "core/net/abstractchannel.h"
#include "core/net/channelethclient.h"
#include "core/net/channelmemory.h"
#include "core/util/terminating.h"

namespace Korvex {

namespace {

const char *const kMessageTypeNames[] = {"plain", "ack", "linetest", "multipart", "bufferSize"};

// Payload bytes after the type byte of the fixed-size messages.
constexpr std::ptrdiff_t kAckPayload = 4;
constexpr std::ptrdiff_t kHelloPayload = 16;

} // namespace

const char *SocketFrameHandler::messageTypeName(int type)
{
    if (type < 0 || type > msgBufferSize)
        return "";
    return kMessageTypeNames[type];
}

SocketFrameHandler::SocketFrameHandler(SocketFrameHandlerSettings *settings)
    : m_settings(settings)
    , m_input(&m_inputBytes)
    , m_output(&m_outputBytes)
    , m_outgoing(1000)
    , m_acks(100)
    , m_lastWrite(TimeStamp::now())
    , m_partFrame(new MultipartFrame)
    , m_nextMessageId(static_cast<uint64_t>(TimeStamp::now().microseconds()))
{
    m_reassembly.setLimits(settings->maxPartCount, settings->maxMessageSize);
    resetLink();
}

SocketFrameHandler::~SocketFrameHandler()
{
    // A subclass stops the thread first; this covers a handler that never
    // got that far.
    stop();
    SocketFrame *frame = nullptr;
    while (m_outgoing.pop(frame))
        release(frame);
    release(m_receiveFrame);
    release(m_partFrame);
    KORVEX_LOG(m_log, 7) << "/MessageHandler::~MessageHandler()";
    if (m_channel && m_ownsLog)
        m_channel->SetLogContext(nullptr);
    delete m_channel;
    if (m_ownsLog)
        delete m_log;
}

// ---- set-up -------------------------------------------------------------

void SocketFrameHandler::setLogContext(LogContext *log, bool owns)
{
    m_log = log;
    m_ownsLog = owns;
    std::lock_guard<std::recursive_mutex> guard(m_channelLock);
    if (m_channel)
        m_channel->SetLogContext(log);
}

void SocketFrameHandler::setChannel(AbstractChannel *channel)
{
    std::lock_guard<std::recursive_mutex> guard(m_channelLock);
    m_channel = channel;
    if (m_channel)
        m_channel->SetLogContext(m_log);
}

void SocketFrameHandler::setEndOnDisconnect()
{
    m_disconnectMode = 1;
}

void SocketFrameHandler::setStateCallback(StateCallback callback)
{
    m_stateCallback = std::move(callback);
}

void SocketFrameHandler::setCycleCallback(CycleCallback callback)
{
    m_cycleCallback = std::move(callback);
}

void SocketFrameHandler::connectTcp(const std::string &host, uint16_t port, int32_t connectTimeoutMs,
                                    bool optionFlag, bool replace)
{
    std::lock_guard<std::recursive_mutex> guard(m_channelLock);
    if (!m_channel) {
        m_channel = new ChannelEthClient(m_log, host, port, connectTimeoutMs, m_settings->readTimeoutMs,
                                         m_settings->writeTimeoutMs, 9600, optionFlag, true);
        return;
    }
    if (auto *tcp = dynamic_cast<ChannelEthClient *>(m_channel)) {
        if (replace)
            tcp->ClearAddresses();
        tcp->AddAddress(host, port);
    }
}

void SocketFrameHandler::connectMemory(const std::string &name)
{
    std::lock_guard<std::recursive_mutex> guard(m_channelLock);
    delete m_channel;
    m_channel = new ChannelMemory(m_log, name);
}

// ---- control ------------------------------------------------------------

void SocketFrameHandler::start()
{
    if (m_thread.joinable())
        return;
    m_threadFinished.store(false);
    m_thread = std::thread([this] { mainCycle(); });
}

void SocketFrameHandler::stop()
{
    setRunning(false);
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void SocketFrameHandler::setRunning(bool running)
{
    {
        std::lock_guard<std::mutex> guard(m_sleepLock);
        m_running.store(running);
    }
    m_wake.notify_all();
}

void SocketFrameHandler::closeChannel()
{
    std::lock_guard<std::recursive_mutex> guard(m_channelLock);
    if (m_channel)
        m_channel->Close();
}

bool SocketFrameHandler::isActive() const
{
    if (!m_running.load() || m_threadFinished.load() || !m_channel)
        return false;
    return m_channel->IsConnected() || m_channel->IsAcceptPending();
}

void SocketFrameHandler::setChannelFlags(uint32_t mask, bool on)
{
    std::lock_guard<std::recursive_mutex> guard(m_channelLock);
    if (m_channel)
        m_channel->SetFlag(mask, on);
}

int32_t SocketFrameHandler::addressIndex() const
{
    std::lock_guard<std::recursive_mutex> guard(m_channelLock);
    return m_channel ? m_channel->AddressIndex() : 0;
}

bool SocketFrameHandler::outgoingEmpty() const
{
    return m_outgoing.empty();
}

TimeStamp SocketFrameHandler::remoteClockOffset() const
{
    return TimeStamp::fromMicroseconds(m_remoteClockOffset.load());
}

// ---- sending ------------------------------------------------------------

bool SocketFrameHandler::queueFrame(SocketFrame *frame, bool labelCheck, bool releaseFrame)
{
    const uint32_t label = frame->getLabel();
    bool accepted = true;
    int32_t count = 0;
    {
        // Check and count in one step, so two senders cannot both pass the
        // check for one label.
        std::lock_guard<std::mutex> guard(m_labelLock);
        count = m_labelCounts[label];
        if (labelCheck && count != 0)
            accepted = false;
        else if (label != 0)
            m_labelCounts[label] = count + 1;
    }
    KORVEX_LOG(m_log, 7) << "SocketFrameHandler::queueFrame labelCheck " << (labelCheck ? 1 : 0)
                         << " getLabelQueueCount " << count;
    if (accepted)
        enqueueCounted(frame);
    if (releaseFrame)
        release(frame);
    return accepted;
}

int32_t SocketFrameHandler::getLabelQueueCount(uint32_t label)
{
    std::lock_guard<std::mutex> guard(m_labelLock);
    return m_labelCounts[label];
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

void SocketFrameHandler::enqueueCounted(SocketFrame *frame)
{
    const bool multipart = typed() && m_settings->multipart;
    if (multipart && frame->sizeExceedsLimit()) {
        const uint64_t id = m_nextMessageId.fetch_add(1);
        std::vector<MultipartFrame *> parts = MultipartAssembler::split(*frame, m_settings->partSize, id);
        countLabel(frame->getLabel(), static_cast<int32_t>(parts.size()) - 1);
        for (MultipartFrame *part : parts)
            pushOutgoing(part, false);
        return;
    }
    pushOutgoing(frame, true);
}

bool SocketFrameHandler::pushOutgoing(SocketFrame *frame, bool addReference)
{
    if (addReference)
        addRef(frame);
    if (m_outgoing.push(frame))
        return true;
    countLabel(frame->getLabel(), -1);
    release(frame);
    LogMessage(m_log, 1) << "pushing to queue failed";
    return false;
}

// ---- the thread ---------------------------------------------------------

void SocketFrameHandler::pauseFor(TimeStamp span)
{
    if (span.microseconds() <= 0)
        return;
    std::unique_lock<std::mutex> lock(m_sleepLock);
    m_wake.wait_for(lock, std::chrono::microseconds(span.microseconds()),
                    [this] { return !m_running.load(); });
}

void SocketFrameHandler::mainCycle()
{
    const TimeStamp pause = m_settings->cyclePause;
    try {
        while (m_running.load()) {
            if (isTerminating())
                break;
            pauseFor(pause);
            if (!m_running.load() || !step())
                break;
        }
    } catch (const std::exception &e) {
        LogMessage(LogContext::top(), 3) << "std::exception caught in ThreadWorker::mainCycle " << e.what();
    } catch (...) {
        LogMessage(LogContext::top(), 3) << "Exception caught in ThreadWorker::mainCycle.";
    }
    // Marked first: whoever sees the link inactive from now on also sees
    // that its thread is over (and may make a new one).
    m_threadFinished.store(true);
    closeChannel();
}

void SocketFrameHandler::reportState(bool connected)
{
    m_lastState = connected;
    m_stateReported = true;
    if (m_stateCallback)
        m_stateCallback(connected, this, m_addressIndex);
}

bool SocketFrameHandler::step()
{
    const bool connected = ensureConnected();
    // A connection that broke and came back within one cycle is still
    // reported as lost first, so whoever waits on the old one hears of it.
    if (m_reopened && m_stateReported && m_lastState && connected)
        reportState(false);
    m_reopened = false;
    if (!m_stateReported || connected != m_lastState)
        reportState(connected);
    if (!connected)
        return m_disconnectMode != 1;
    if (m_channel->IsAcceptPending())
        return true;
    bool ok = readMessages();
    if (ok)
        ok = writeMessages();
    if (ok) {
        checkAcknowledge();
        if (m_cycleCallback)
            m_cycleCallback(this);
        return true;
    }
    if (m_disconnectMode == 1) {
        LogMessage(m_log, 3) << "read/write Messages return false, disconnecting.";
        return false;
    }
    std::string description;
    {
        std::lock_guard<std::recursive_mutex> guard(m_channelLock);
        description = m_channel->Description();
    }
    LogMessage(m_log, 3) << "read/write Messages return false, waiting." << description;
    closeChannel();
    pauseFor(m_settings->reconnectPause);
    return true;
}

bool SocketFrameHandler::ensureConnected()
{
    std::lock_guard<std::recursive_mutex> guard(m_channelLock);
    if (!m_channel)
        return false;
    m_addressIndex = m_channel->AddressIndex();
    if (!m_channel->IsConnected()) {
        const bool reconnecting = m_everConnected && !m_channel->IsAcceptPending();
        // Nothing of the old connection carries over into the new one.
        if (reconnecting)
            resetLink();
        if (m_channel->Open()) {
            m_reopened = reconnecting;
        } else {
            m_channel->SwitchChannel();
            m_addressIndex = m_channel->AddressIndex();
        }
    }
    const bool active = checkActive();
    if (active && m_channel->IsConnected())
        m_everConnected = true;
    return active;
}

bool SocketFrameHandler::checkActive()
{
    std::lock_guard<std::recursive_mutex> guard(m_channelLock);
    bool active = m_channel && (m_channel->IsConnected() || m_channel->IsAcceptPending());
    if (active && m_receivedSomething && !m_channel->IsAlive(m_settings->idleLimit)) {
        m_channel->Close();
        active = false;
    }
    if (!active)
        resetLink();
    return active;
}

void SocketFrameHandler::resetLink()
{
    m_receivedSomething = false;
    m_helloPending = typed() && m_settings->hello;
    // The bytes, acknowledgements and window of a lost connection mean
    // nothing on the next one; queued frames, label counts and partly
    // received multipart messages are kept.
    m_input.clear();
    uint32_t ack = 0;
    while (m_acks.pop(ack)) {
    }
    m_unacknowledged.store(0);
    m_maxS.store(initialWindow);
}

bool SocketFrameHandler::typed() const
{
    return m_settings->typedMessages;
}

bool SocketFrameHandler::acknowledging() const
{
    return typed() && m_settings->acknowledge;
}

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
    const uint32_t bufferSize = m_settings->bufferSize;
    int64_t total = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_channelLock);
        uint32_t k = 0;
        do {
            const std::ptrdiff_t s = m_input.size();
            m_input.setWriteOffset(s);
            char *into = m_input.writePointer(bufferSize);
            k = into ? m_channel->Read(into, bufferSize) : 0;
            m_input.resize(s + k);
            if (k > 0)
                m_input.advanceWrite(k);
            total += k;
        } while (k == bufferSize && m_settings->readWhileFull);
    }
    if (total == 0)
        return true;
    m_receivedSomething = true;
    m_input.resetRead();
    while (m_input.readable() > 0) {
        const int type = readMessageType();
        ReadOutcome outcome = StopReading;
        switch (type) {
        case msgPlain:
        case msgMultipart:
            outcome = readFrameMessage(type);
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
        case msgBufferSize: {
            if (!m_input.require(kHelloPayload))
                break;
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
                return false;
            }
            LogMessage(m_log, 5) << "Recieved buffer size = " << size << ", _MaxS=" << m_maxS.load()
                                 << ", remote time is " << offset.toText(true, false)
                                 << " in past compare to me. (" << static_cast<long long>(offset.microseconds())
                                 << " us)";
            outcome = NextMessage;
            break;
        }
        default:
            m_input.clear();
            LogMessage(m_log, 3) << "MessageHandler: invalid type of ChannelMessage. " << type << " "
                                 << TimeStamp::now().toText(true, false) << " _OkMessages=" << m_okMessages.load();
            return true;
        }
        if (outcome == LinkBroken)
            return false;
        if (outcome == StopReading) {
            // An incomplete message waits for more bytes, but not beyond the
            // largest frame a peer may send.
            if (m_input.size() > static_cast<std::ptrdiff_t>(m_settings->maxFrameSize)) {
                LogMessage(m_log, 3) << "MessageHandler: pending message exceeds "
                                     << m_settings->maxFrameSize << " bytes.";
                onBrokenMessage(nullptr);
                m_input.clear();
            }
            break;
        }
        m_input.consume(m_input.readOffset());
        m_input.resetRead();
    }
    return true;
}

SocketFrameHandler::ReadOutcome SocketFrameHandler::readFrameMessage(int type)
{
    SocketFrame *frame = type == msgPlain ? freshReceiveFrame() : m_partFrame;
    ByteStream stream(&m_input, m_settings->byteOrder);
    int r = SocketFrame::ReadBroken;
    try {
        r = frame->readFromByteStream(stream);
    } catch (const std::exception &e) {
        m_input.clear();
        LogMessage(m_log, 3) << "MessageHandler::readMessages exception: " << e.what();
        return LinkBroken;
    }
    if (r == SocketFrame::ReadIncomplete || m_input.readFailed())
        return StopReading;
    if (r != SocketFrame::ReadComplete) {
        onBrokenMessage(frame);
        m_input.clear();
        // Nothing is left to parse; the loop ends on the empty buffer.
        return NextMessage;
    }
    m_okMessages.fetch_add(1);
    const std::ptrdiff_t length = m_input.readOffset();
    if (acknowledging())
        m_acks.push(static_cast<uint32_t>(length));
    // The bytes are dropped before the handler runs, so a handler that
    // throws leaves no half-read message behind.
    m_input.consume(length);
    m_input.resetRead();
    dispatch(frame);
    return NextMessage;
}

void SocketFrameHandler::dispatch(SocketFrame *frame)
{
    if (frame->isPart()) {
        dispatchParts(static_cast<MultipartFrame *>(frame));
        return;
    }
    dispatchWhole(frame);
}

void SocketFrameHandler::dispatchWhole(SocketFrame *frame)
{
    // Released also when the handler throws (the exception ends the thread).
    std::unique_ptr<SocketFrame, void (*)(SocketFrame *)> reply(createFrame(0), &release);
    if (handleFrame(frame, reply.get()))
        enqueue(reply.get());
}

void SocketFrameHandler::dispatchParts(MultipartFrame *part)
{
    std::vector<char> message;
    if (m_reassembly.add(*part, TimeStamp::now(), message, m_log) != MultipartAssembler::Complete)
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
}

void SocketFrameHandler::onBrokenMessage(SocketFrame *)
{
    LogMessage(m_log, 3) << "MessageHandler: broken message recieved. " << TimeStamp::now().toText(true, false);
}

bool SocketFrameHandler::handleFrame(SocketFrame *, SocketFrame *)
{
    return false;
}

int32_t SocketFrameHandler::writeOutput()
{
    std::lock_guard<std::recursive_mutex> guard(m_channelLock);
    if (!m_channel)
        return 0;
    return m_channel->Write(m_output.data(), static_cast<uint32_t>(m_output.size()));
}

bool SocketFrameHandler::writeMessages()
{
    const TimeStamp now = TimeStamp::now();
    m_reassembly.expire(now, m_settings->partExpiry, m_log);
    if (typed() && m_settings->lineTest && now - m_lastLineActivity > m_settings->lineTestAfter
        && m_outgoing.empty()) {
        if (!sendLineTest())
            return false;
    }
    uint32_t count = 0;
    while (m_acks.pop(count)) {
        if (!sendAck(count))
            return false;
    }
    if (m_helloPending) {
        m_helloPending = false;
        m_output.clear();
        ByteStream stream(&m_output, m_settings->byteOrder);
        stream.put8(msgBufferSize)
            .put32(channelBufferSize())
            .put32(protocolVersion)
            .put64(static_cast<uint64_t>(TimeStamp::now().microseconds()));
        if (writeOutput() == 0)
            return false;
    }
    while (canSend()) {
        if (!sendNext())
            return false;
    }
    return true;
}

bool SocketFrameHandler::canSend() const
{
    if (m_outgoing.empty())
        return false;
    if (!acknowledging())
        return true;
    return m_unacknowledged.load() < static_cast<int64_t>(m_maxS.load());
}

bool SocketFrameHandler::sendNext()
{
    SocketFrame *frame = nullptr;
    if (!m_outgoing.pop(frame))
        return true;
    m_output.clear();
    ByteStream stream(&m_output, m_settings->byteOrder);
    if (typed())
        stream.put8(frame->isPart() ? msgMultipart : msgPlain);
    frame->writeToByteStream(stream);
    const int32_t written = writeOutput();
    countLabel(frame->getLabel(), -1);
    release(frame);
    if (written == 0)
        return false;
    m_lastWrite = m_lastLineActivity = TimeStamp::now();
    if (acknowledging()) {
        const int64_t sum = int64_t(m_unacknowledged.load()) + m_output.size();
        m_unacknowledged.store(sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum));
    }
    return true;
}

bool SocketFrameHandler::sendAck(uint32_t count)
{
    m_output.clear();
    ByteStream stream(&m_output, m_settings->byteOrder);
    stream.put8(msgAck).put32(count);
    if (writeOutput() == 0)
        return false;
    m_lastWrite = m_lastLineActivity = TimeStamp::now();
    return true;
}

bool SocketFrameHandler::sendLineTest()
{
    m_output.clear();
    ByteStream stream(&m_output, m_settings->byteOrder);
    stream.put8(msgLineTest);
    if (writeOutput() == 0)
        return false;
    m_lastWrite = m_lastLineActivity = TimeStamp::now();
    return true;
}

void SocketFrameHandler::checkAcknowledge()
{
    if (!acknowledging())
        return;
    const TimeStamp now = TimeStamp::now();
    if (m_unacknowledged.load() >= static_cast<int64_t>(m_maxS.load())
        && now - m_lastWrite > m_settings->_acknowledgeTimeout) {
        LogMessage(m_log, 3) << "Acknowledge not recieved! _lastWrite=" << m_lastWrite.toText(true, false)
                             << " now:" << now.toText(true, false)
                             << " _acknowledgeTimeout=" << m_settings->_acknowledgeTimeout.toText(true, false);
        m_unacknowledged.store(0);
    }
}

} // namespace Korvex
