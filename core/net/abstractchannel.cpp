/*
 * Builds blocking reads, draining, frame assembly and state queries on the WaitForData, ReadRaw
 * and WriteRaw that a transport supplies. Read and ReadNow honour FlagNoRead and refresh the time
 * that IsAlive measures from; draining and frame assembly call ReadRaw directly and do neither.
 * ReadFrame and WaitForFrameData both repeat AddDataToFrame, which makes at most one ReadRaw per
 * call, and differ in how they limit the waiting. An unfinished frame keeps its bytes in the
 * FrameBuffer, so a later call can carry on with it.
 */
#include "core/net/abstractchannel.h"

#include <chrono>
#include <thread>

#include "core/log/logcontext.h"
#include "core/log/logmessage.h"
#include "core/net/framebuffer.h"
#include "core/net/wakesignal.h"

namespace Korvex {

namespace {

constexpr int32_t kTrace = 7;
constexpr uint32_t kScratchSize = 1024;

} // namespace

uint32_t channelBufferSize()
{
    // What a link reads is cut into messages at once and bounded by the
    // largest frame, so peers may keep this much in flight.
    static const uint32_t size = 1024000;
    return size;
}

AbstractChannel::AbstractChannel(LogContext *log)
    : m_log(log)
{
    // Creation counts as reception, so IsAlive has a starting point before the first byte arrives.
    setLastReceived(TimeStamp::now());
    LogMessage(m_log, 6) << "AbstractChannel::AbstractChannel()";
}

AbstractChannel::~AbstractChannel()
{
    // Close is not called here: the derived part is already destroyed, so a transport has to close
    // itself in its own destructor.
    KORVEX_LOG(m_log, kTrace) << "AbstractChannel::~AbstractChannel()";
}

void AbstractChannel::SwitchChannel()
{
}

std::string AbstractChannel::Description() const
{
    return std::string();
}

bool AbstractChannel::WaitForDataOrWake(TimeStamp timeout, const WakeSignal &wake)
{
    if (WaitForData(TimeStamp()))
        return true;
    // With no descriptor to watch, arriving data cannot end this wait, so it is cut to 1000
    // microseconds. A time-out of 5000 therefore may return false after about one millisecond, and
    // the caller has to call again.
    const int64_t slice = 1000;
    wake.waitBeside(-1, timeout.microseconds() < slice ? timeout.microseconds() : slice);
    return WaitForData(TimeStamp());
}

void AbstractChannel::SetLogContext(LogContext *log)
{
    m_log = log;
    KORVEX_LOG(m_log, kTrace) << "Log context changed";
}

uint32_t AbstractChannel::Read(void *destination, uint32_t maximum)
{
    KORVEX_LOG(m_log, kTrace) << "AbstractChannel::Read  begin MaxBytes " << maximum;
    // The read time-out covers only the wait for the first bytes; the gaps after them are measured
    // by m_interByteTimeout.
    if ((Flags() & FlagNoRead) || !WaitForData(m_readTimeout))
        return 0;
    bool failed = false;
    uint32_t n = ReadRaw(destination, maximum, failed);
    if (n == 0)
        return 0;
    setLastReceived(TimeStamp::now());
    if (!m_interByteTimeout.isNonZero())
        return n;
    auto *bytes = static_cast<uint8_t *>(destination);
    // Ends when the buffer is full, the line stays quiet for the inter-byte time-out or a read
    // brings nothing. With a maximum of 100, pieces of 60 and 40 bytes return without another
    // wait.
    while (n < maximum && WaitForData(m_interByteTimeout)) {
        KORVEX_LOG(m_log, kTrace) << "Read while recieved " << n << " MaxBytes " << maximum;
        const uint32_t c = ReadRaw(bytes + n, maximum - n, failed);
        if (c == 0)
            break;
        n += c;
    }
    return n;
}

bool AbstractChannel::InputWaiting()
{
    return WaitForData(TimeStamp());
}

uint32_t AbstractChannel::ReadNow(void *destination, uint32_t maximum, bool &failed)
{
    // Cleared first because the early returns below never reach ReadRaw.
    failed = false;
    if (Flags() & FlagNoRead)
        return 0;
    if (!readRawReturnsAtOnce() && !WaitForData(TimeStamp()))
        return 0;
    const uint32_t n = ReadRaw(destination, maximum, failed);
    if (n > 0)
        setLastReceived(TimeStamp::now());
    return n;
}

int32_t AbstractChannel::Write(const void *bytes, uint32_t length)
{
    if (Flags() & FlagNoWrite)
        return 0;
    return WriteRaw(bytes, length);
}

bool AbstractChannel::WriteFrame(FrameBuffer &frame)
{
    const int64_t size = frame.dataSize();
    // A partial write counts as failure: 300 bytes of 500 gives false, and the rest is not sent
    // from here.
    return Write(frame.data(), static_cast<uint32_t>(size)) == size;
}

void AbstractChannel::ClearInputBuffer()
{
    KORVEX_LOG(m_log, kTrace) << "AbstractChannel::ClearInputBuffer begin";
    // Limits draining to about a second, so a peer that keeps sending cannot hold the caller here.
    const TimeStamp deadline = TimeStamp::now() + TimeStamp(int32_t(1));
    uint8_t scratch[kScratchSize];
    while (WaitForData(TimeStamp())) {
        KORVEX_LOG(m_log, kTrace) << "ClearInputBuffer while recieved(0) ";
        bool failed = false;
        ReadRaw(scratch, kScratchSize, failed);
        // A broken line may go on reporting itself as readable, so a failure has to end the loop
        // too.
        if (failed || TimeStamp::now() > deadline)
            break;
    }
}

bool AbstractChannel::IgnoreUntilPause(int32_t pause, int32_t longestWaitSeconds)
{
    const TimeStamp deadline = TimeStamp::now() + TimeStamp(longestWaitSeconds);
    // Widened to 64 bits: a 32-bit product overflows from a pause of 2,148.
    const int64_t speed = m_speed > 0 ? m_speed : 1;
    // A pause of 480 at speed 9600 gives 480 * 1000000 / 9600 = 50000 microseconds. A speed of
    // zero or less counts as 1, which avoids dividing by zero and makes the pause whole seconds.
    const TimeStamp pauseTime = TimeStamp::fromMicroseconds(int64_t(pause) * 1000000 / speed);
    uint8_t scratch[kScratchSize];
    // Input restarts the full pause. The deadline is checked only after a read, so at least one
    // wait takes place and the last one may run past the deadline.
    do {
        KORVEX_LOG(m_log, kTrace) << "IgnoreUntilPause";
        if (!WaitForData(pauseTime))
            return true;
        bool failed = false;
        ReadRaw(scratch, kScratchSize, failed);
    } while (TimeStamp::now() <= deadline);
    return false;
}

int32_t AbstractChannel::AddDataToFrame(FrameBuffer &frame)
{
    int32_t s = frame.frameState();
    // A frame whose state is already decided is handed back without reading, so nothing more is
    // appended to it.
    if (s != fsIncomplete) {
        KORVEX_LOG(m_log, kTrace) << "AddDataToFrame() beginning_state=" << s;
        return s;
    }
    if (frame.freeSpace() <= 0) {
        KORVEX_LOG(m_log, kTrace) << "AddDataToFrame() fsBufferOverflow";
        return fsBufferOverflow;
    }
    bool failed = false;
    const uint32_t n = ReadRaw(frame.writePosition(), static_cast<uint32_t>(frame.freeSpace()), failed);
    if (n == 0) {
        if (!failed)
            return fsIncomplete;
        KORVEX_LOG(m_log, kTrace) << "AddDataToFrame() returning fsError";
        return fsError;
    }
    frame.commit(n);
    s = frame.frameState();
    // A full buffer that still holds an incomplete frame can never complete it, so overflow is
    // reported now. A frame that completes on the last free byte is still returned with its own
    // state.
    if (s != fsIncomplete || frame.freeSpace() > 0)
        return s;
    return fsBufferOverflow;
}

int32_t AbstractChannel::ReadFrame(FrameBuffer &frame)
{
    KORVEX_LOG(m_log, kTrace) << "ReadFrame()";
    int32_t r = AddDataToFrame(frame);
    if (r != fsIncomplete) {
        KORVEX_LOG(m_log, kTrace) << "beginning_state=" << r;
        return r;
    }
    // Without a read time-out the call is a single attempt on what is already there.
    if (!m_readTimeout.isNonZero() || !WaitForData(m_readTimeout)) {
        KORVEX_LOG(m_log, kTrace) << "beginning_state=" << r;
        return fsIncomplete;
    }
    r = AddDataToFrame(frame);
    if (r != fsIncomplete || !m_interByteTimeout.isNonZero()) {
        KORVEX_LOG(m_log, kTrace) << "recieved_state=" << r;
        return r;
    }
    KORVEX_LOG(m_log, kTrace) << "while SelectRead(" << m_interByteTimeout.microseconds() << ", "
                              << m_readTimeout.microseconds() << ")";
    // The time-out bounds each gap, not the whole frame: with 10 ms, pieces arriving 8 ms apart
    // keep the loop going until the frame's state is decided or its buffer is full.
    while (WaitForData(m_interByteTimeout)) {
        KORVEX_LOG(m_log, kTrace) << "ReadFrame(): SelectRead == true";
        r = AddDataToFrame(frame);
        KORVEX_LOG(m_log, kTrace) << "ReadFrame(): more_recieved_state="
                                  << (r == fsIncomplete ? "incomplete" : "Ok");
        if (r != fsIncomplete) {
            if (r == fsError) {
                KORVEX_LOG(m_log, kTrace) << "ReadFrame(): more_recieved_state=fsError";
            }
            return r;
        }
        // Lets more bytes gather, so a frame that trickles in takes fewer reads.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    KORVEX_LOG(m_log, kTrace) << "ReadFrame() fsIncomplete";
    return fsIncomplete;
}

int32_t AbstractChannel::WaitForFrameData(FrameBuffer &frame, TimeStamp timeout)
{
    TimeStamp t = TimeStamp::now();
    const TimeStamp deadline = t + timeout;
    // One deadline covers the whole frame, whatever the channel's own time-outs are. A timeout of
    // zero or less returns fsIncomplete without reading.
    while (t < deadline) {
        KORVEX_LOG(m_log, kTrace) << "AbstractChannel::WaitForFrameData ";
        const int32_t r = AddDataToFrame(frame);
        if (r != fsIncomplete)
            return r;
        // Waits only for what remains: 200 ms into a timeout of 500 ms, at most 300 ms.
        if (!WaitForData(deadline - t))
            return fsIncomplete;
        t = TimeStamp::now();
    }
    return fsIncomplete;
}

bool AbstractChannel::IsConnected() const
{
    return !IsDisabled() && m_state.load() == StateConnected;
}

bool AbstractChannel::IsAcceptPending() const
{
    return !IsDisabled() && m_state.load() == StateAcceptPending;
}

bool AbstractChannel::IsAlive(TimeStamp timeout) const
{
    // A timeout of zero or less switches the check off.
    if (timeout.microseconds() <= 0)
        return true;
    return TimeStamp::now() - LastReceived() < timeout;
}

TimeStamp AbstractChannel::LastReceived() const
{
    return TimeStamp::fromMicroseconds(m_lastReceived.load());
}

void AbstractChannel::setLastReceived(TimeStamp t)
{
    m_lastReceived.store(t.microseconds());
}

void AbstractChannel::SetDisabled(bool disabled)
{
    // Closes only on the change to disabled, and before the flag is set, so Close still sees an
    // enabled channel. Enabling again does not reopen it.
    if (disabled && !IsDisabled())
        Close();
    SetFlag(FlagDisabled, disabled);
}

void AbstractChannel::SetFlag(uint32_t bits, bool on)
{
    // Atomic bit operations leave the other flags intact when several threads change flags at
    // once.
    if (on)
        m_flags.fetch_or(bits);
    else
        m_flags.fetch_and(~bits);
}

void AbstractChannel::ClearTimeouts()
{
    // The write time-out is kept.
    m_readTimeout = TimeStamp();
    m_interByteTimeout = TimeStamp();
}

} // namespace Korvex
