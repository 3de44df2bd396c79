#include "core/link/socketframehandlersettings.h"

#include <stdexcept>

namespace Korvex {

const TimeStamp SocketFrameHandlerSettings::defaultCyclePause(0.005);
const TimeStamp SocketFrameHandlerSettings::defaultServicePause(0.005);

SocketFrameHandlerSettings::SocketFrameHandlerSettings()
    // Not the static constants: a settings record may be made during static
    // start-up, before they are.
    : cyclePause(0.005)
    , servicePause(0.005)
    , _acknowledgeTimeout(int32_t(1))
    , lineTestAfter(int32_t(3))
    , partExpiry(int32_t(10))
    , reconnectPause(int32_t(1))
{
}

SocketFrameHandlerSettings::~SocketFrameHandlerSettings() = default;

void SocketFrameHandlerSettings::setBufferSize(uint32_t n)
{
    if (n == 0 || n > maxBufferSize)
        throw std::invalid_argument("MessageHandler::MessageHandler: invalid buffer size.");
    bufferSize = n;
}

} // namespace Korvex
