#pragma once

#include "core/link/socketframe.h"
#include "core/link/socketframehandler.h"

namespace Korvex {

// A link whose received frames and replies are all of class F. A subclass
// answers frames in handleTyped.
template <class F>
class SocketFrameHandlerTemplate : public SocketFrameHandler
{
public:
    explicit SocketFrameHandlerTemplate(SocketFrameHandlerSettings *settings)
        : SocketFrameHandler(settings)
    {
    }
    // The thread calls this object's operations; it ends before they go.
    ~SocketFrameHandlerTemplate() override { stop(); }

protected:
    SocketFrame *createFrame(int) override { return new F(); }
    bool handleFrame(SocketFrame *frame, SocketFrame *reply) override
    {
        return handleTyped(static_cast<F *>(frame), static_cast<F *>(reply));
    }
    // True when the reply is to be sent.
    virtual bool handleTyped(F *, F *) { return false; }
};

} // namespace Korvex
