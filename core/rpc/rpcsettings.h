#pragma once

#include "core/link/socketframehandlersettings.h"

// The link settings of remote calls: every protocol switch on, reads while
// full, a 10 s acknowledge time-out, 1 ms pauses and 3000-byte parts.
inline void useRemoteCallSettings(Korvex::SocketFrameHandlerSettings &s)
{
    s.acknowledge = s.lineTest = s.multipart = s.hello = s.typedMessages = true;
    s.readWhileFull = true;
    s._acknowledgeTimeout = TimeStamp(int32_t(10));
    s.cyclePause = TimeStamp(0.001);
    s.servicePause = TimeStamp(0.001);
    s.partSize = 3000;
}
