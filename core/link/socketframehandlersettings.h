#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/time/timestamp.h"

namespace Korvex {

class SocketFrame;

// The record of link settings shared by the handlers made from it and by the
// service that makes them; it must outlive them. Every time and size the
// link protocol fixes is a field here with its usual default.
class SocketFrameHandlerSettings
{
public:
    // Fills `frames` (each with one reference for the link) for a new link;
    // true when they are to be sent.
    using GreetingFrames = std::function<bool(std::vector<SocketFrame *> &frames)>;

    static const TimeStamp defaultCyclePause;
    static const TimeStamp defaultServicePause;
    static constexpr uint32_t maxBufferSize = 1024000;

    SocketFrameHandlerSettings();
    virtual ~SocketFrameHandlerSettings();

    // Throws std::invalid_argument for 0 or more than 1,024,000.
    void setBufferSize(uint32_t n);

    TimeStamp idleLimit;                 // 0 = no limit
    uint32_t bufferSize = 256;           // bytes asked of the channel per read
    uint32_t partSize = 500;             // encoded bytes per multipart part
    int byteOrder = 7;
    bool readWhileFull = false;
    TimeStamp cyclePause;
    TimeStamp servicePause;
    TimeStamp _acknowledgeTimeout;
    TimeStamp lineTestAfter;
    TimeStamp partExpiry;
    TimeStamp reconnectPause;
    int32_t readTimeoutMs = 0;
    int32_t writeTimeoutMs = 1000;
    bool acknowledge = false;
    bool lineTest = false;
    bool multipart = false;
    bool hello = false;
    bool typedMessages = false;
    GreetingFrames greetingFrames;

    // Bounds on what a peer can make a link hold. A pending message larger
    // than maxFrameSize is dropped as broken; a multipart message may have at
    // most maxPartCount parts and maxMessageSize bytes.
    uint32_t maxFrameSize = 16u * 1024u * 1024u;
    uint32_t maxPartCount = 100000;
    uint32_t maxMessageSize = 256u * 1024u * 1024u;
    // Remote calls: a request unanswered this long is answered empty; 0 = off.
    TimeStamp replyTimeout;
};

} // namespace Korvex
