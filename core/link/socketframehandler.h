#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/lockfree/queue.hpp>

#include "core/io/bytebuffer.h"
#include "core/link/multipartassembler.h"
#include "core/net/wakesignal.h"
#include "core/time/timestamp.h"

class LogContext;

namespace Korvex {

class AbstractChannel;
class MultipartFrame;
class SocketFrame;
class SocketFrameHandlerSettings;

// One end of a link over a byte channel, with a worker thread of its own.
// The thread keeps the channel connected, cuts the received bytes into
// messages, hands every complete frame to handleFrame (which may produce a
// reply), and writes queued frames, acknowledgements, line tests and a hello.
// Any thread may queue frames through a lock-free queue.
//
// The thread sleeps until bytes arrive or a frame is queued; it wakes on its
// own only for the timed duties (line tests, time-outs, reconnecting).
//
// What is done with a received frame is decided by a subclass
// (SocketFrameHandlerTemplate, SocketFrameHandlerTemplate2).
class SocketFrameHandler
{
public:
    // Message types; the order of messageTypeName follows it.
    enum ChannelMessageType : uint8_t {
        msgPlain = 0,
        msgAck = 1,
        msgLineTest = 2,
        msgMultipart = 3,
        msgBufferSize = 4
    };
    static const char *messageTypeName(int type);

    static constexpr uint32_t protocolVersion = 1;
    // The window before the peer announced its buffer.
    static constexpr uint32_t initialWindow = 3276;

    // Called on the link thread when the connection state changes.
    using StateCallback = std::function<void(bool connected, SocketFrameHandler *handler,
                                             int32_t addressIndex)>;
    // Called on the link thread once every cycle, whatever the state of the
    // link (so that time-outs are kept while it is down).
    using CycleCallback = std::function<void(SocketFrameHandler *handler)>;

    explicit SocketFrameHandler(SocketFrameHandlerSettings *settings);
    virtual ~SocketFrameHandler();

    SocketFrameHandler(const SocketFrameHandler &) = delete;
    SocketFrameHandler &operator=(const SocketFrameHandler &) = delete;

    // Set-up, before start.
    void setLogContext(LogContext *log, bool owns);
    LogContext *logContext() const { return m_log; }
    // Takes the channel (owned from now on).
    void setChannel(AbstractChannel *channel);
    // Ends the thread when not connected or after a failed read or write.
    void setEndOnDisconnect();
    void setStateCallback(StateCallback callback);
    void setCycleCallback(CycleCallback callback);
    void connectTcp(const std::string &host, uint16_t port, int32_t connectTimeoutMs,
                    bool optionFlag, bool replace);
    void connectMemory(const std::string &name);

    // Control.
    void start();
    // Clears running and waits for the thread. On the link thread itself
    // (from a callback) it only clears running.
    void stop();
    void setRunning(bool running);
    bool isRunning() const { return m_running.load(); }
    // The thread ran and has ended (failure, mode 1, stop).
    bool threadFinished() const { return m_threadFinished.load(); }
    // Closes the channel; serialised with the link thread's channel work.
    void closeChannel();
    // Running, thread alive and the channel connected or accepting. Safe
    // from any thread; has no side effects.
    bool isActive() const;
    void setChannelFlags(uint32_t mask, bool on);
    int32_t addressIndex() const;
    bool outgoingEmpty() const;

    // Sending, from any thread. With labelCheck a frame whose label already
    // has messages waiting is refused. With releaseFrame the caller's
    // reference passes to the call, accepted or not.
    bool queueFrame(SocketFrame *frame, bool labelCheck, bool releaseFrame = false);
    int32_t getLabelQueueCount(uint32_t label);

    // Whether the calling thread is this link's thread.
    bool onLinkThread() const;
    // For an owner that lets go of the link from the link's own thread (in a
    // callback), where the thread cannot be joined: the link stops, calls
    // back no more, keeps its own copy of the settings and deletes itself
    // (through `self`, its last owner) once its thread has ended.
    void releaseFromOwnThread(std::shared_ptr<SocketFrameHandler> self);

    // Link counters, readable from any thread.
    uint32_t okMessages() const { return m_okMessages.load(); }
    uint32_t window() const { return m_maxS.load(); }
    int32_t unacknowledged() const { return m_unacknowledged.load(); }
    TimeStamp remoteClockOffset() const;
    // Bytes moved within the input to drop messages already taken; link
    // thread only (or whoever drives step()).
    int64_t inputBytesMoved() const { return m_input.movedBytes(); }
    SocketFrameHandlerSettings *settings() const { return m_settings; }

protected:
    virtual void onBrokenMessage(SocketFrame *frame);
    // Add the message to the output of this cycle, written in one piece.
    virtual bool sendAck(uint32_t count);
    virtual bool sendLineTest();
    // True when the reply is to be sent.
    virtual bool handleFrame(SocketFrame *frame, SocketFrame *reply);
    // 1 = the receive frame, 0 = a reply.
    virtual SocketFrame *createFrame(int purpose) = 0;
    virtual int readMessageType();

    // The steps of the thread, in the order the thread runs them.
    void mainCycle();
    bool step();
    bool cycle();
    bool ensureConnected();
    bool checkActive();
    void resetLink();
    bool readMessages();
    bool parseInput();
    void dispatch(SocketFrame *frame);
    bool writeMessages();
    void checkAcknowledge();
    bool canSend() const;
    bool sendNext();
    void enqueue(SocketFrame *frame);
    bool pushOutgoing(SocketFrame *frame, bool addReference);

private:
    enum ReadOutcome { NextMessage, StopReading, LinkBroken, Oversize };

    bool typed() const;
    bool acknowledging() const;
    void reportState(bool connected);
    // Sleeps until bytes or frames wait, or a timed duty may be due.
    void waitForWork();
    // Looks for work a short while after a busy cycle; true when it came.
    bool workArrivesSoon();
    bool workPending() const;
    ReadOutcome readFrameMessage(int type, std::ptrdiff_t start);
    ReadOutcome readHello();
    void dropPendingMessage(const char *why);
    // A part whose bytes are `length` at `bytes` (in the input, or its data).
    void dispatchParts(MultipartFrame *part, const char *bytes, std::size_t length);
    void dispatchWhole(SocketFrame *frame);
    SocketFrame *freshReceiveFrame();
    // Adds an acknowledgement of the bytes received so far to the output.
    bool queueAcknowledgements();
    // Writes that acknowledgement at once, from the reading half.
    bool acknowledgeNow();
    int32_t writeOutput();
    bool flushOutput();
    void beginMessage();
    void enqueueCounted(SocketFrame *frame);
    void countLabel(uint32_t label, int32_t delta);
    // The messages a queued frame is written as (the parts of a split one).
    static int32_t queueSlots(SocketFrame *frame);
    void pauseFor(TimeStamp span);

    LogContext *m_log = nullptr;
    int32_t m_disconnectMode = 0;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_threadFinished{false};
    bool m_lastState = false;
    bool m_stateReported = false;
    bool m_everConnected = false;
    bool m_reopened = false;
    std::thread m_thread;
    StateCallback m_stateCallback;
    CycleCallback m_cycleCallback;
    int32_t m_addressIndex = 0;
    bool m_ownsLog = false;
    AbstractChannel *m_channel = nullptr;
    mutable std::recursive_mutex m_channelLock;
    SocketFrameHandlerSettings *m_settings;
    // Set by releaseFromOwnThread.
    std::shared_ptr<SocketFrameHandler> m_self;
    std::unique_ptr<SocketFrameHandlerSettings> m_ownSettings;

    std::vector<char> m_inputBytes;
    ByteBuffer m_input;
    std::vector<char> m_outputBytes;
    ByteBuffer m_output;
    boost::lockfree::queue<SocketFrame *> m_outgoing;
    // Bytes received and not yet acknowledged; link thread only.
    uint64_t m_ackDue = 0;

    std::atomic<uint32_t> m_okMessages{0};
    std::atomic<uint32_t> m_maxS{initialWindow};
    std::atomic<int32_t> m_unacknowledged{0};
    TimeStamp m_lastWrite;
    TimeStamp m_lastLineActivity;
    bool m_receivedSomething = false;
    // Bytes were read or written in this cycle.
    bool m_movedBytes = false;
    bool m_helloPending = false;
    std::atomic<int64_t> m_remoteClockOffset{0};

    std::mutex m_labelLock;
    std::map<uint32_t, int32_t> m_labelCounts;

    SocketFrame *m_receiveFrame = nullptr;
    bool m_receiveFrameUsed = false;
    MultipartFrame *m_partFrame;
    MultipartAssembler m_reassembly;
    std::atomic<uint64_t> m_nextMessageId;

    // Raised by queueFrame, setRunning and closeChannel.
    WakeSignal m_wakeSignal;
};

} // namespace Korvex
