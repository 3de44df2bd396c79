#include "core/link/socketframehandler.h"

#include <algorithm>
#include <exception>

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

// How long an idle link sleeps at most before it looks at its timed duties
// (line tests, acknowledge and reply time-outs, part expiry, idle limit).
constexpr int64_t kIdleTickUs = 10000;
// How long a link that just moved bytes looks for more before it sleeps.
constexpr int64_t kBusyLookUs = 50;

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
    if (m_thread.joinable() && !onLinkThread())
        m_thread.join();
}

bool SocketFrameHandler::onLinkThread() const
{
    return m_thread.get_id() == std::this_thread::get_id();
}

void SocketFrameHandler::releaseFromOwnThread(std::shared_ptr<SocketFrameHandler> self)
{
    // The owner's settings go with the owner.
    m_ownSettings.reset(new SocketFrameHandlerSettings(*m_settings));
    m_settings = m_ownSettings.get();
    // A log the owner lent goes with the owner; an owned one stays.
    if (!m_ownsLog)
        setLogContext(nullptr, false);
    m_self = std::move(self);
    setRunning(false);
}

void SocketFrameHandler::setRunning(bool running)
{
    m_running.store(running);
    m_wakeSignal.raise();
}

void SocketFrameHandler::closeChannel()
{
    // The link thread waits for data holding the channel; the signal ends
    // that wait so that the close does not wait for its tick.
    m_wakeSignal.raise();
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

// ---- the thread ---------------------------------------------------------

void SocketFrameHandler::pauseFor(TimeStamp span)
{
    // Queued frames raise the signal too; only stopping ends the pause early.
    const TimeStamp end = TimeStamp::now() + span;
    for (;;) {
        const int64_t left = (end - TimeStamp::now()).microseconds();
        if (left <= 0 || !m_running.load())
            return;
        m_wakeSignal.waitBeside(-1, left);
        m_wakeSignal.clear();
    }
}

bool SocketFrameHandler::workPending() const
{
    return m_helloPending || m_ackDue > 0 || canSend();
}

bool SocketFrameHandler::workArrivesSoon()
{
    // After a cycle that moved bytes the answer or the next request often
    // follows within microseconds; looking for it a little while costs less
    // than putting the thread to sleep and waking it again.
    const bool busy = m_movedBytes;
    m_movedBytes = false;
    if (!busy)
        return false;
    const TimeStamp until = TimeStamp::now() + TimeStamp::fromMicroseconds(kBusyLookUs);
    do {
        if (!m_outgoing.empty() || !m_running.load())
            return true;
        {
            std::lock_guard<std::recursive_mutex> guard(m_channelLock);
            if (!m_channel || !m_channel->IsConnected() || m_channel->InputWaiting())
                return true;
        }
        std::this_thread::yield();
    } while (TimeStamp::now() < until);
    return false;
}

void SocketFrameHandler::waitForWork()
{
    if (workArrivesSoon())
        return;
    // Lowered before looking, so that a frame queued after the look raises
    // it again for the wait below.
    m_wakeSignal.clear();
    if (!m_running.load() || workPending())
        return;
    const int64_t pause = m_settings->cyclePause.microseconds();
    std::lock_guard<std::recursive_mutex> guard(m_channelLock);
    if (!m_channel || !m_channel->IsConnected()) {
        // Nothing to wait on: retry connecting after the cycle pause.
        m_wakeSignal.waitBeside(-1, std::max<int64_t>(pause, 1000));
        return;
    }
    m_channel->WaitForDataOrWake(TimeStamp::fromMicroseconds(std::max(pause, kIdleTickUs)), m_wakeSignal);
}

void SocketFrameHandler::mainCycle()
{
    try {
        while (m_running.load()) {
            if (isTerminating())
                break;
            if (!step() || !m_running.load())
                break;
            waitForWork();
        }
    } catch (const std::exception &e) {
        LogMessage(LogContext::top(), 3) << "std::exception caught in ThreadWorker::mainCycle " << e.what();
    } catch (...) {
        LogMessage(LogContext::top(), 3) << "Exception caught in ThreadWorker::mainCycle.";
    }
    // Whoever waits on the connection hears that it is over, also when a
    // handler threw.
    try {
        if (m_stateReported && m_lastState)
            reportState(false);
    } catch (...) {
        LogMessage(LogContext::top(), 3) << "Exception caught in ThreadWorker::mainCycle.";
    }
    // Marked first: whoever sees the link inactive from now on also sees
    // that its thread is over (and may make a new one).
    m_threadFinished.store(true);
    closeChannel();
    if (m_self) {
        // Released by its owner from a callback: the link is its own last
        // owner and goes now, on its way out of the thread.
        m_thread.detach();
        std::shared_ptr<SocketFrameHandler> last = std::move(m_self);
    }
}

void SocketFrameHandler::reportState(bool connected)
{
    m_lastState = connected;
    m_stateReported = true;
    if (m_stateCallback && !m_self)
        m_stateCallback(connected, this, m_addressIndex);
}

bool SocketFrameHandler::step()
{
    const bool goOn = cycle();
    if (m_cycleCallback && !m_self)
        m_cycleCallback(this);
    return goOn;
}

bool SocketFrameHandler::cycle()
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
    m_ackDue = 0;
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

} // namespace Korvex
