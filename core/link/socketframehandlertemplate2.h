#pragma once

#include "core/link/socketframehandlertemplate.h"

namespace Korvex {

// A link that forwards each received frame of class F to an owner object,
// which answers through `bool handleTyped(F *frame, F *reply)` on the link
// thread.
template <class Owner, class F>
class SocketFrameHandlerTemplate2 : public SocketFrameHandlerTemplate<F>
{
public:
    SocketFrameHandlerTemplate2(Owner *owner, SocketFrameHandlerSettings *settings)
        : SocketFrameHandlerTemplate<F>(settings)
        , m_owner(owner)
    {
    }
    ~SocketFrameHandlerTemplate2() override { this->stop(); }

    Owner *owner() const { return m_owner; }

protected:
    bool handleTyped(F *frame, F *reply) override { return m_owner->handleTyped(frame, reply); }

private:
    Owner *m_owner;
};

} // namespace Korvex
