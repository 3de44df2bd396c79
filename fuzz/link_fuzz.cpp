// Link input from a peer: MultipartFrame decoding, part reassembly and the
// frame handler's message reading, fed arbitrary bytes in arbitrary splits.
// The handler also sends the input as one large frame, split into parts,
// and reads its own output back, so splitting and reassembly run through
// the handler for every input. Nothing may crash, allocate without bound or
// loop.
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
#include "core/tests/linktesthandlers.h"
#include "core/tests/scriptedchannel.h"

namespace {

using namespace Korvex;

// Echoes every frame, so that large ones go back out split.
class FuzzHandler : public SocketFrameHandlerTemplate<BlobFrame>
{
public:
    using SocketFrameHandlerTemplate::SocketFrameHandlerTemplate;
    using SocketFrameHandler::step;

protected:
    bool handleTyped(BlobFrame *frame, BlobFrame *reply) override
    {
        if (++m_echoes > 8)
            return false;
        reply->bytes = frame->bytes;
        return true;
    }

private:
    int m_echoes = 0;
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
    // Parts of 16 to 79 bytes.
    settings.partSize = 16 + (data[0] >> 1 & 0x3f);
    FuzzHandler handler(&settings);
    handler.setEndOnDisconnect();
    auto *channel = new ScriptedChannel;
    handler.setChannel(channel);
    // The first byte chooses the split: chunks of 1 to 16 bytes.
    const size_t chunk = size > 0 ? (data[0] & 0x0f) + 1 : 1;
    for (size_t offset = 1; offset < size; offset += chunk)
        channel->add(std::string(reinterpret_cast<const char *>(data) + offset, std::min(chunk, size - offset)));
    // The input, repeated past the size at which frames are split.
    std::string large;
    while (large.size() <= SocketFrame::sizeLimit)
        large.append(reinterpret_cast<const char *>(data), size);
    handler.queueFrame(new BlobFrame(large), false, true);
    for (int i = 0; i < 256; ++i) {
        // What the handler wrote comes back to it, as from a mirror.
        if (channel->chunks.empty() && !channel->written.empty()) {
            for (size_t offset = 0; offset < channel->written.size(); offset += 97)
                channel->add(channel->written.substr(offset, 97));
            channel->written.clear();
        }
        if (channel->chunks.empty() && handler.outgoingEmpty())
            break;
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
