/*
 * Turns a remote-call frame into bytes and back. Reading takes the length, decodes the body
 * through a separate stream limited to that many bytes, and collects the fields in locals that
 * replace the frame's own only after the whole body proved well-formed. Writing puts down a
 * provisional length, appends the fields in the order the reader expects, then patches the length
 * in. fitsByteForm lets writers detect values that the reader would reject for their nesting.
 */
#include "core/rpc/rpcframe.h"

#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"

#include <algorithm>

namespace {

// The fewest bytes one call can take: status, an empty name with its NUL
// and its length, the value count.
constexpr std::ptrdiff_t kMinCallBytes = 1 + 4 + 1 + 4;
// Every value takes at least its tag byte.
constexpr std::ptrdiff_t kMinValueBytes = 1;
// Room made ahead for calls and values: the rest grows as they are read,
// so memory follows the bytes that arrived, not the counts announced.
constexpr uint32_t kReserveAhead = 64;

} // namespace

bool fitsByteForm(const std::vector<ScriptVariant> &values)
{
    for (const ScriptVariant &value : values)
        if (!value.fitsByteForm())
            return false;
    return true;
}

int64_t RpcFrame::announcedSize(ByteStream &stream)
{
    if (stream.buffer()->readable() < 4)
        return -1;
    // Widened before adding: an announced 4294967295 gives 4294967299 instead of wrapping to 3.
    return 4 + int64_t(stream.readU32());
}

int RpcFrame::readFromByteStream(ByteStream &stream)
{
    ByteBuffer &buffer = *stream.buffer();
    if (!buffer.require(4))
        return ReadIncomplete;
    const uint32_t announced = stream.readU32();
    const char *body = buffer.readPointer(announced);
    if (!body)
        return ReadIncomplete;

    ByteBuffer bodyBuffer(body, body + announced);
    ByteStream in(&bodyBuffer, stream.byteOrder());
    uint8_t newStatus = 0;
    uint64_t newCallId = 0;
    std::string newContext;
    in.get8(newStatus).get64(newCallId);
    if (!in.readString(newContext))
        return ReadBroken;
    const uint32_t callCount = in.readU32();
    // The count is compared with what the remaining bytes could hold before the loop relies on it:
    // 25 bytes left allow at most 25 / 10 = 2 calls.
    if (in.failed() || callCount > bodyBuffer.readable() / kMinCallBytes)
        return ReadBroken;
    std::vector<RpcCall> newCalls;
    newCalls.reserve(std::min(callCount, kReserveAhead));
    for (uint32_t c = 0; c < callCount; ++c) {
        newCalls.emplace_back();
        RpcCall &call = newCalls.back();
        in.get8(call.status);
        if (!in.readString(call.method))
            return ReadBroken;
        const uint32_t valueCount = in.readU32();
        if (in.failed() || valueCount > bodyBuffer.readable() / kMinValueBytes)
            return ReadBroken;
        call.values.reserve(std::min(valueCount, kReserveAhead));
        for (uint32_t v = 0; v < valueCount; ++v) {
            call.values.emplace_back();
            if (!call.values.back().readFromByteStream(in) || in.failed())
                return ReadBroken;
        }
    }
    // Left-over bytes mean that the announced length and the contents disagree.
    if (in.failed() || bodyBuffer.readable() != 0)
        return ReadBroken;

    // Assigned only after the last check, so a broken body leaves the frame's earlier fields
    // untouched.
    length = announced;
    status = newStatus;
    callId = newCallId;
    context.swap(newContext);
    calls.swap(newCalls);
    buffer.skip(announced);
    return ReadComplete;
}

int RpcFrame::writeToByteStream(ByteStream &stream)
{
    ByteBuffer &buffer = *stream.buffer();
    const std::ptrdiff_t start = buffer.writeOffset();
    stream.put32(0);
    stream.put8(status).put64(callId);
    stream.writeString(context);
    stream.put32(static_cast<uint32_t>(calls.size()));
    int result = 0;
    for (const RpcCall &call : calls) {
        stream.put8(call.status);
        stream.writeString(call.method);
        // The call stays in the frame with a value count of 0, so the number of calls written
        // above still holds and later calls keep their positions.
        if (!fitsByteForm(call.values)) {
            stream.put32(0);
            result = 1;
            continue;
        }
        stream.put32(static_cast<uint32_t>(call.values.size()));
        for (const ScriptVariant &value : call.values)
            value.writeToByteStream(stream);
    }
    // The length excludes its own four bytes: start 100 and end 134 give 30.
    length = static_cast<uint32_t>(buffer.writeOffset() - start - 4);
    stream.patch32(length, start);
    return result;
}

uint32_t RpcFrame::payloadSize()
{
    // Summed in 64 bits so that a large total is capped at UINT32_MAX instead of wrapping.
    uint64_t size = 0;
    for (const RpcCall &call : calls) {
        size += call.method.size();
        for (const ScriptVariant &value : call.values)
            size += value.byteSize();
    }
    return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}
