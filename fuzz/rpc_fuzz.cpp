// The remote-call frame as a peer may send it: any bytes decode to a clear
// result, and a frame that decodes writes back to bytes that decode alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "core/rpc/rpcframe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<char> bytes(data, data + size);
    ByteBuffer buffer(&bytes);
    ByteStream stream(&buffer, 7);
    RpcFrame frame;
    const int r = frame.readFromByteStream(stream);
    if (r != 0)
        return 0;
    std::vector<char> encoded;
    ByteBuffer out(&encoded);
    ByteStream writer(&out, 7);
    frame.writeToByteStream(writer);
    out.resetRead();
    RpcFrame again;
    if (again.readFromByteStream(writer) != 0 || again.callId != frame.callId
        || again.calls.size() != frame.calls.size() || again.context != frame.context)
        std::abort();
    frame.payloadSize();
    return 0;
}
