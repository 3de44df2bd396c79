/*
 * Checks the byte form of a remote-call frame: its exact bytes, the way back, and the refusal of
 * bad input. The tests start from the one-call request of runRequest, or spell out a body by hand
 * that withLength puts behind its four-byte length. decodeFrame is expected to give 0 for a whole
 * frame, 1 while bytes are still missing and 2 when the length and the fields contradict each
 * other.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "core/rpc/rpcframe.h"
#include "core/tests/framecodec.h"
#include "core/tests/scriptedchannel.h"

namespace {

ScriptVariant number(int32_t v)
{
    ScriptVariant value;
    value.setValue(v);
    return value;
}

RpcFrame runRequest()
{
    RpcFrame frame;
    frame.callId = 1;
    frame.context = "x";
    RpcCall call;
    call.method = "run";
    frame.calls.push_back(call);
    return frame;
}

std::string withLength(const std::string &body)
{
    // High byte first, and the length does not count itself: a 32-byte body gets 0, 0, 0, 32 in
    // front.
    const auto n = static_cast<uint32_t>(body.size());
    return bytesOf({int(n >> 24), int((n >> 16) & 0xff), int((n >> 8) & 0xff), int(n & 0xff)}) + body;
}

} // namespace

TEST(RpcFrame, EncodesARequest)
{
    RpcFrame frame = runRequest();
    const std::string bytes = encodeFrame(frame);
    // Status 1 byte, call id 8, context length 4, "x" and its zero 2, call count 4; then for the
    // call status 1, name length 4, "run" and its zero 4, value count 4. That makes 32.
    const std::string body = bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0x78, 0, 0, 0, 0, 1, 0, 0, 0, 0, 4,
                                      0x72, 0x75, 0x6e, 0, 0, 0, 0, 0});
    EXPECT_EQ(frame.length, 32u);
    EXPECT_EQ(bytes, withLength(body));
    EXPECT_EQ(encodeFrame(frame), bytes); // writing twice gives the same bytes
}

TEST(RpcFrame, RoundTripWithValues)
{
    RpcFrame frame = runRequest();
    frame.status = 1;
    frame.callId = 0x0102030405060708ULL;
    frame.calls[0].values = {number(7), number(-3)};
    frame.calls[0].status = 2;
    RpcFrame back;
    std::ptrdiff_t offset = 0;
    // The tail belongs to no frame, so the offset must stop right before it.
    const std::string bytes = encodeFrame(frame) + "tail";
    ASSERT_EQ(decodeFrame(back, bytes, &offset), 0);
    EXPECT_EQ(offset, static_cast<std::ptrdiff_t>(bytes.size() - 4));
    EXPECT_EQ(back.callId, frame.callId);
    EXPECT_EQ(back.status, 1);
    EXPECT_EQ(back.context, "x");
    ASSERT_EQ(back.calls.size(), 1u);
    EXPECT_EQ(back.calls[0].status, 2);
    ASSERT_EQ(back.calls[0].values.size(), 2u);
    EXPECT_EQ(back.calls[0].values[1].toInt32(), -3);
    EXPECT_EQ(frame.payloadSize(), 3u + number(7).byteSize() + number(-3).byteSize());
}

TEST(RpcFrame, IncompleteUntilAllBytesAreThere)
{
    RpcFrame frame = runRequest();
    const std::string bytes = encodeFrame(frame);
    // 0 and 3 end inside the length, 4 is the length alone, 20 falls among the fields, and the
    // last lacks one byte of 36.
    for (size_t n : {size_t(0), size_t(3), size_t(4), size_t(20), bytes.size() - 1}) {
        RpcFrame back;
        EXPECT_EQ(decodeFrame(back, bytes.substr(0, n)), 1) << n;
    }
}

TEST(RpcFrame, LengthAndCountsMustAgree)
{
    // Dereferencing the pointer turns the temporary into an lvalue that lives until the full
    // expression ends; substr(4) drops the length.
    const std::string body = encodeFrame(*std::make_unique<RpcFrame>(runRequest())).substr(4);
    struct Case
    {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"length longer than the fields", withLength(body + "zz")},
        {"length shorter than the fields", withLength(body.substr(0, body.size() - 2))},
        {"empty body", withLength("")},
        {"call count beyond the bytes",
         withLength(bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0x78, 0, 0x7f, 0xff, 0xff, 0xff}))},
        {"value count beyond the bytes",
         withLength(bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0x78, 0, 0, 0, 0, 1, 0, 0, 0, 0, 4, 0x72, 0x75,
                             0x6e, 0, 0xff, 0xff, 0xff, 0xff}))},
        {"a value cut short",
         withLength(bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0x78, 0, 0, 0, 0, 1, 0, 0, 0, 0, 4, 0x72, 0x75,
                             0x6e, 0, 0, 0, 0, 1}))},
    };
    for (const Case &c : cases) {
        RpcFrame back;
        EXPECT_EQ(decodeFrame(back, c.bytes), 2) << c.name;
    }
}
