#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "core/net/framestate.h"
#include "core/time/timestamp.h"

class LogContext;

namespace Korvex {

class FrameBuffer;
class WakeSignal;

// Bytes asked of a channel per read by the link layer's peers; announced in
// the link's hello.
uint32_t channelBufferSize();

// The byte transport under every link: a TCP connection or an in-process
// pipe. A transport supplies Open, Close, WaitForData, ReadRaw and WriteRaw;
// the base adds reads with an inter-byte time-out, draining, waiting for a
// quiet line and frame assembly.
//
// A channel is driven by one thread at a time. State and flags are atomic so
// that other threads may look at them (a link's isActive) without a lock.
class AbstractChannel
{
public:
    enum State : int32_t {
        StateNew = 0,
        StateAcceptPending = 1,
        StateConnected = 2,
        StateClosed = 3
    };
    enum Flag : uint32_t {
        FlagDisabled = 0x01,
        FlagAcceptMode = 0x08,
        FlagOption = 0x10,
        FlagNoRead = 0x20,
        FlagNoWrite = 0x40
    };

    explicit AbstractChannel(LogContext *log);
    virtual ~AbstractChannel();

    AbstractChannel(const AbstractChannel &) = delete;
    AbstractChannel &operator=(const AbstractChannel &) = delete;

    virtual bool Open() = 0;
    virtual bool Close() = 0;
    // Moves a multi-address transport to its next address.
    virtual void SwitchChannel();
    virtual std::string Description() const;
    // Whether bytes can be read, waiting at most `timeout` (microseconds).
    virtual bool WaitForData(TimeStamp timeout) = 0;
    // Like WaitForData, but also ends when `wake` is raised. A transport
    // that cannot wait on both looks for data at least every millisecond.
    virtual bool WaitForDataOrWake(TimeStamp timeout, const WakeSignal &wake);
    // Whether bytes (or a closed line) wait to be read, without waiting;
    // may be cheaper than WaitForData with no time-out.
    virtual bool InputWaiting();
    // 0 both when nothing was there and when the transport failed; only
    // `failed` tells them apart.
    virtual uint32_t ReadRaw(void *destination, uint32_t maximum, bool &failed) = 0;
    // Bytes written; 0 on failure.
    virtual int32_t WriteRaw(const void *bytes, uint32_t length) = 0;

    void SetLogContext(LogContext *log);
    LogContext *logContext() const { return m_log; }

    uint32_t Read(void *destination, uint32_t maximum);
    // What is there now, at most `maximum` bytes, without waiting for more.
    uint32_t ReadNow(void *destination, uint32_t maximum, bool &failed);
    int32_t Write(const void *bytes, uint32_t length);
    bool WriteFrame(FrameBuffer &frame);
    void ClearInputBuffer();
    // Drops input until the line was quiet for `pause` speed units; false
    // when no such pause came within `longestWaitSeconds`.
    bool IgnoreUntilPause(int32_t pause, int32_t longestWaitSeconds);

    int32_t AddDataToFrame(FrameBuffer &frame);
    int32_t ReadFrame(FrameBuffer &frame);
    int32_t WaitForFrameData(FrameBuffer &frame, TimeStamp timeout);

    bool IsConnected() const;
    bool IsAcceptPending() const;
    bool IsAlive(TimeStamp timeout) const;
    TimeStamp LastReceived() const;

    void SetDisabled(bool disabled);
    bool IsDisabled() const { return (m_flags.load() & FlagDisabled) != 0; }
    uint32_t Flags() const { return m_flags.load(); }
    void SetFlag(uint32_t bits, bool on);
    int32_t AddressIndex() const { return m_addressIndex.load(); }
    int32_t Speed() const { return m_speed; }
    int32_t state() const { return m_state.load(); }

    void ClearTimeouts();
    void SetReadTimeout(TimeStamp t) { m_readTimeout = t; }
    void SetInterByteTimeout(TimeStamp t) { m_interByteTimeout = t; }
    void SetWriteTimeout(TimeStamp t) { m_writeTimeout = t; }
    TimeStamp ReadTimeout() const { return m_readTimeout; }
    TimeStamp InterByteTimeout() const { return m_interByteTimeout; }
    TimeStamp WriteTimeout() const { return m_writeTimeout; }

protected:
    // True while ReadRaw returns at once with what is there and reports a
    // broken line itself: ReadNow then reads without looking first, which
    // saves a system call per read.
    virtual bool readRawReturnsAtOnce() const { return false; }
    void setState(int32_t state) { m_state.store(state); }
    void setLastReceived(TimeStamp t);
    void setAddressIndex(int32_t index) { m_addressIndex.store(index); }
    void setSpeed(int32_t speed) { m_speed = speed; }

    LogContext *m_log;

private:
    std::atomic<int32_t> m_state{StateNew};
    std::atomic<uint32_t> m_flags{0};
    std::atomic<int32_t> m_addressIndex{0};
    std::atomic<int64_t> m_lastReceived{0};
    TimeStamp m_readTimeout;
    TimeStamp m_interByteTimeout;
    TimeStamp m_writeTimeout;
    int32_t m_speed = 1;
};

} // namespace Korvex
