#pragma once

#include "core/link/socketframehandlertemplate2.h"
#include "core/rpc/socketframeservice.h"

namespace Korvex {

// A service whose links are SocketFrameHandlerTemplate2 for an owner and a
// frame class: every link hands its frames to the owner.
template <class Owner, class F>
class SocketFrameServiceTemplate2 : public SocketFrameService
{
public:
    template <class... Listen>
    SocketFrameServiceTemplate2(Owner *owner, SocketFrameHandlerSettings *settings, Listen &&...listen)
        : SocketFrameService(settings, std::forward<Listen>(listen)...)
        , m_owner(owner)
        , m_handlerSettings(settings)
    {
    }
    // Links call into the owner; the service thread ends first.
    ~SocketFrameServiceTemplate2() override { stop(); }

protected:
    SocketFrameHandler *createHandler() override
    {
        return new SocketFrameHandlerTemplate2<Owner, F>(m_owner, m_handlerSettings);
    }

private:
    Owner *m_owner;
    SocketFrameHandlerSettings *m_handlerSettings;
};

} // namespace Korvex
