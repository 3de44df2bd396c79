// Link input from a peer: MultipartFrame decoding, part reassembly and the
// frame handler's message reading, fed arbitrary bytes in arbitrary splits.
// Nothing may crash, allocate without bound or loop.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "core/link/multipartassembler.h"
#include "core/link/multipartframe.h"
#include "core/link/socketframehandlersettings.h"
#include "core/link/socketframehandlertemplate.h"
#include "core/link/value32frame.h"
#include "core/tests/scriptedchannel.h"

namespace {

using namespace Korvex;

class FuzzHandler : public SocketFrameHandlerTemplate<Value32Frame>
{
public:
    using SocketFrameHandlerTemplate::SocketFrameHandlerTemplate;
    using SocketFrameHandler::step;

protected:
    bool handleTyped(Value32Frame *frame, Value32Frame *reply) override
    {
        reply->value = frame->value;
        return true;
    }
};

void fuzzParts(const uint8_t *data, size_t size)
{
    std::vector<char> bytes(data, data + size);
    ByteBuffer buffer(&bytes);
    ByteStream stream(&buffer, 7);
    MultipartAssembler assembler;
    assembler.setLimits(64, 1 << 16);
    std::vector<char> message;
    for (int i = 0; i < 64 && buffer.readable() > 0; ++i) {
        MultipartFrame part;
        if (part.readFromByteStream(stream) != 0)
            break;
        assembler.add(part, TimeStamp::now(), message);
    }
    assembler.expire(TimeStamp::now(), TimeStamp(), nullptr);
}

void fuzzHandler(const uint8_t *data, size_t size)
{
    SocketFrameHandlerSettings settings;
    settings.typedMessages = settings.acknowledge = settings.multipart = settings.hello = true;
    settings.maxFrameSize = 1 << 16;
    settings.maxPartCount = 64;
    settings.maxMessageSize = 1 << 16;
    settings.readWhileFull = true;
    settings.reconnectPause = TimeStamp();
    FuzzHandler handler(&settings);
    handler.setEndOnDisconnect();
    auto *channel = new ScriptedChannel;
    handler.setChannel(channel);
    // The first byte chooses the split: chunks of 1 to 16 bytes.
    const size_t chunk = size > 0 ? (data[0] & 0x0f) + 1 : 1;
    for (size_t offset = 1; offset < size; offset += chunk)
        channel->add(std::string(reinterpret_cast<const char *>(data) + offset, std::min(chunk, size - offset)));
    for (int i = 0; i < 256 && !channel->chunks.empty(); ++i) {
        if (!handler.step())
            break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] & 0x80)
        fuzzParts(data + 1, size - 1);
    else
        fuzzHandler(data, size);
    return 0;
}
