// Remote calls as a peer may send them, through the link into the
// service's dispatch: arbitrary bytes in arbitrary splits reach the message
// reading, the frame decoding, the part reassembly, the methods and the
// replies. Nothing may crash, allocate without bound or loop.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/link/socketframehandlertemplate2.h"
#include "core/rpc/rpcframe.h"
#include "core/rpc/rpcservice.h"
#include "core/tests/scriptedchannel.h"

namespace {

using Link = Korvex::SocketFrameHandlerTemplate2<RpcService, RpcFrame>;

class FuzzLink : public Link
{
public:
    using Link::Link;
    using Korvex::SocketFrameHandler::step;
};

RpcService &service()
{
    static RpcService *instance = [] {
        auto *s = new RpcService;
        s->registerMethod("m", "echo", [](const std::vector<ScriptVariant> &in, std::vector<ScriptVariant> &out) {
            out = in;
        });
        s->registerMethod("m", "text", [](const std::vector<ScriptVariant> &in, std::vector<ScriptVariant> &out) {
            ScriptVariant text;
            text.setValue(in.empty() ? std::string() : in[0].toString());
            out.push_back(text);
        });
        s->maxFrameSize = 1 << 16;
        s->maxPartCount = 64;
        s->maxMessageSize = 1 << 16;
        s->reconnectPause = TimeStamp();
        return s;
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    RpcService &owner = service();
    FuzzLink link(&owner, &owner);
    link.setEndOnDisconnect();
    auto *channel = new ScriptedChannel;
    link.setChannel(channel);
    // The first byte chooses the split: chunks of 1 to 32 bytes.
    const size_t chunk = (data[0] & 0x1f) + 1;
    for (size_t offset = 1; offset < size; offset += chunk)
        channel->add(std::string(reinterpret_cast<const char *>(data) + offset, std::min(chunk, size - offset)));
    for (int i = 0; i < 256 && !channel->chunks.empty(); ++i) {
        if (!link.step())
            break;
    }
    return 0;
}
