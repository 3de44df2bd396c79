/*
 * Checks the link's wire protocol, its send queue and the joining of split messages. In the
 * protocol tests a handler runs on its own thread at one end of an in-process pipe while the test
 * plays the peer with raw bytes, so results are polled with eventually. The queue and input tests
 * call step on a scripted channel, or use SplitMessage and MultipartAssembler directly, and need
 * no waiting. On the wire, type byte 0 marks a plain frame, 1 an acknowledgement, 2 a line test, 3
 * a part and 4 a hello.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "core/link/multipartassembler.h"
#include "core/link/multipartframe.h"
#include "core/link/splitmessage.h"
#include "core/net/channelmemory.h"
#include "core/net/listenermemory.h"
#include "core/tests/linktesthandlers.h"
#include "core/tests/logcapture.h"
#include "core/tests/scriptedchannel.h"

using namespace Korvex;

namespace {

// Most significant byte first. The top byte needs no mask, since the shift leaves just eight bits.
std::string bigEndian32(uint32_t v)
{
    return bytesOf({int(v >> 24), int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)});
}

// Seventeen bytes: the type, the announced buffer size, the version and eight zero bytes. The
// handler's own hello has the same length, hence the 17 in many tests.
std::string hello(uint32_t size, uint32_t version)
{
    return bytesOf({4}) + bigEndian32(size) + bigEndian32(version) + std::string(8, '\0');
}

// Five bytes with the type, which is also what one such message counts in acknowledgements and the
// window.
std::string plainValue(uint32_t v)
{
    return bytesOf({0}) + bigEndian32(v);
}

// Encodes through MultipartFrame and not by hand. The type byte is put in front separately,
// because the frame does not write it. Indexes count from 0, so the last part of three has index
// 2.
std::string part(uint32_t index, uint32_t count, uint64_t id, const std::string &data)
{
    MultipartFrame frame;
    frame.partIndex = index;
    frame.partCount = count;
    frame.messageId = id;
    frame.data.assign(data.begin(), data.end());
    std::vector<char> bytes;
    ByteBuffer buffer(&bytes);
    ByteStream stream(&buffer, 7);
    stream.put8(3);
    frame.writeToByteStream(stream);
    return std::string(buffer.data(), static_cast<size_t>(buffer.size()));
}

// Four bytes of length come first, so 6996 bytes of text encode to 7000.
std::string blobEncoding(const std::string &bytes)
{
    return bigEndian32(static_cast<uint32_t>(bytes.size())) + bytes;
}

// A handler on one end of an in-process pipe and the test on the other,
// speaking the protocol byte by byte.
template <class Handler>
class RawPeer
{
public:
    // The handler gets a pointer to settings, and tests go on changing them after construction.
    // Such changes belong before start, when the handler's thread begins to use them.
    RawPeer(const std::string &name, bool fullProtocol = true)
        : log(name)
        , listener(nullptr, name)
        , peer(nullptr, name)
    {
        if (fullProtocol)
            useFullProtocol(settings);
        // Line tests come at times of their own and would upset the exact byte counts; a test that
        // wants them turns them on again.
        settings.lineTest = false;
        handler.reset(new Handler(&settings));
        handler->setLogContext(&log.context, false);
        handler->setChannel(listener.nextChannel());
    }
    // Ends the handler while the channel ends, settings and log still exist, whatever the order of
    // the members.
    ~RawPeer() { handler.reset(); }

    void send(const std::string &bytes) { peer.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size())); }
    // Everything the handler wrote so far.
    const std::string &received()
    {
        char buffer[4096];
        bool failed = false;
        // Zero means that nothing is waiting right now. Bytes pile up in m_received over several
        // calls, so the result holds everything since the last drop.
        while (uint32_t n = peer.ReadRaw(buffer, sizeof buffer, failed))
            m_received.append(buffer, n);
        return m_received;
    }
    // At least n bytes, not exactly n: a test that must rule out extra bytes compares the size
    // itself afterwards.
    bool waitForBytes(size_t n)
    {
        return eventually([&] { return received().size() >= n; });
    }
    // Forgets the first n bytes, so later waits count from there; n must not exceed what has been
    // received for the count to hold.
    void drop(size_t n) { m_received.erase(0, n); }

    CapturedLog log;
    SocketFrameHandlerSettings settings;
    // Declared before peer, so that the name is being listened on when peer is constructed with
    // it.
    ListenerMemory listener;
    ChannelMemory peer;
    std::unique_ptr<Handler> handler;

private:
    std::string m_received;
};

// A blob handler with the full protocol on a scripted channel, driven by
// its steps; the settings may change until the handler is first asked for.
struct ScriptedBlobs
{
    ScriptedBlobs() { useFullProtocol(settings); }

    BlobHandler &handler()
    {
        if (!m_handler) {
            m_handler.reset(new BlobHandler(&settings));
            m_handler->setChannel(channel);
        }
        return *m_handler;
    }

    SocketFrameHandlerSettings settings;
    // Kept as a plain pointer, so a test can add input and look at the written bytes while the
    // handler uses the channel.
    ScriptedChannel *channel = new ScriptedChannel;

private:
    std::unique_ptr<BlobHandler> m_handler;
};

} // namespace

TEST(LinkSettings, BufferSizeBounds)
{
    SocketFrameHandlerSettings s;
    // Zero and one above the limit are refused; the limit of 1,024,000 itself is accepted.
    EXPECT_THROW(s.setBufferSize(0), std::invalid_argument);
    EXPECT_THROW(s.setBufferSize(1024001), std::invalid_argument);
    EXPECT_NO_THROW(s.setBufferSize(1024000));
    EXPECT_EQ(s.bufferSize, 1024000u);
    SocketFrameHandlerSettings d;
    EXPECT_EQ(d.cyclePause.microseconds(), 5000);
    EXPECT_EQ(d.partSize, 500u);
    // A link speaks the bare protocol by default, which is why the tests opt in through
    // useFullProtocol.
    EXPECT_FALSE(d.typedMessages || d.acknowledge || d.lineTest || d.multipart || d.hello);
}

TEST(LinkProtocol, HelloComesAfterTheFirstLineTest)
{
    RawPeer<ValueHandler> raw("raw-hello");
    raw.settings.lineTest = true;
    raw.handler->start();
    // One byte of line test and 17 of hello.
    ASSERT_TRUE(raw.waitForBytes(18));
    // Of the ten bytes compared, 2 is the line test, 4 opens the hello, 0x000fa000 is the buffer
    // size and the last four are version 1.
    const std::string bytes = raw.received();
    // The announced buffer: 1,024,000 bytes.
    EXPECT_EQ(bytes.substr(0, 10), bytesOf({2, 4, 0, 0x0f, 0xa0, 0, 0, 0, 0, 1}));
}

TEST(LinkProtocol, PlainFrameIsAcknowledged)
{
    RawPeer<ValueHandler> raw("raw-ack");
    raw.handler->start();
    ASSERT_TRUE(raw.waitForBytes(17)); // the hello
    raw.drop(17);
    raw.send(plainValue(42));
    ASSERT_TRUE(eventually([&] { return raw.handler->count() == 1; }));
    ASSERT_TRUE(raw.waitForBytes(5));
    // The acknowledgement carries a count of bytes, not of messages: 5 includes the type byte.
    EXPECT_EQ(raw.received(), bytesOf({1, 0, 0, 0, 5}));
    EXPECT_EQ(raw.handler->received()[0].value, 42u);
}

TEST(LinkProtocol, MessagesSplitAnywhereAreReadWhole)
{
    RawPeer<ValueHandler> raw("raw-split");
    raw.handler->start();
    ASSERT_TRUE(raw.waitForBytes(17));
    // A hello, a plain frame and a line test, cut after every byte.
    const std::string stream = hello(8192, 1) + plainValue(7) + bytesOf({2}) + plainValue(8);
    // One byte per send leaves every header and value incomplete at first. The pause gives the
    // handler's thread a chance to read in between.
    for (char c : stream) {
        raw.send(std::string(1, c));
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_TRUE(eventually([&] { return raw.handler->count() == 2; }));
    EXPECT_EQ(raw.handler->received()[1].value, 8u);
    // The window becomes four fifths of the 8192 bytes the peer announced, rounded down from
    // 6553.6.
    EXPECT_TRUE(eventually([&] { return raw.handler->window() == 6553; }));
    // An incomplete message has to be waited for, not logged as a broken one.
    EXPECT_EQ(raw.log.capture->count("invalid type"), 0);
    EXPECT_EQ(raw.log.capture->count("broken message"), 0);
}

TEST(LinkProtocol, WindowStopsAndResumesSending)
{
    RawPeer<ValueHandler> raw("raw-window");
    // The window is what stops sending here, not the acknowledge timeout:
    // a test thread held off the processor for a second must not reopen it.
    raw.settings._acknowledgeTimeout = TimeStamp(int32_t(3600));
    // All frames are queued before start, so a pause in sending comes from the window and not from
    // an empty queue.
    for (uint32_t i = 0; i < 2000; ++i) {
        auto *frame = new Value32Frame(i);
        raw.handler->queueFrame(frame, false, true);
    }
    raw.handler->start();
    // 5 bytes per message: 656 messages reach the window of 3276.
    ASSERT_TRUE(raw.waitForBytes(17 + 656 * 5));
    // After 655 messages 3275 bytes are open, still below 3276, so one more goes out and the count
    // ends at 3280.
    ASSERT_TRUE(eventually([&] { return raw.handler->unacknowledged() == 3280; }));
    // Gives a surplus message time to appear before the size is compared exactly.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(raw.received().size(), 17u + 656 * 5);
    // The hello of the peer widens the window to 6553.
    raw.send(hello(8192, 1));
    // 1310 messages make 6550 bytes, still under 6553; the next one makes 6555 and stops the
    // sending.
    ASSERT_TRUE(raw.waitForBytes(17 + 1311 * 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(raw.received().size(), 17u + 1311 * 5);
    // An acknowledgement split after its type byte frees the window.
    raw.send(bytesOf({1}));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Covers all 1311 messages sent so far. The other 689 need 3445 bytes and fit into the window
    // without a further acknowledgement.
    raw.send(bigEndian32(6555));
    ASSERT_TRUE(raw.waitForBytes(17 + 2000 * 5));
    EXPECT_EQ(raw.log.capture->count("invalid type"), 0);
}

TEST(LinkProtocol, WindowReopensAfterAcknowledgeTimeout)
{
    RawPeer<ValueHandler> raw("raw-acktimeout");
    raw.settings._acknowledgeTimeout = TimeStamp(0.05);
    for (uint32_t i = 0; i < 1000; ++i)
        raw.handler->queueFrame(new Value32Frame(i), false, true);
    raw.handler->start();
    // The peer never acknowledges, and 5000 bytes do not fit into a window of 3276, so the rest
    // can come only after the timeout has reopened it.
    ASSERT_TRUE(raw.waitForBytes(17 + 1000 * 5));
    // The text is matched as the handler logs it, spelling included; a change there has to be made
    // here too.
    EXPECT_GE(raw.log.capture->count("Acknowledge not recieved! _lastWrite="), 1);
}

TEST(LinkProtocol, LineTestsAreSentAndIgnored)
{
    RawPeer<ValueHandler> raw("raw-linetest");
    raw.settings.lineTest = true;
    raw.settings.lineTestAfter = TimeStamp(0.01);
    raw.handler->start();
    ASSERT_TRUE(raw.waitForBytes(17));
    ASSERT_TRUE(eventually([&] {
        const std::string &r = raw.received();
        // Counting starts behind the opening bytes, so the line test sent ahead of the hello is
        // not among the three.
        return std::count(r.begin() + 17, r.end(), '\x02') >= 3;
    }));
    // The two line tests ahead of the frame must not be counted as messages, so okMessages stops
    // at 1.
    raw.send(bytesOf({2, 2}) + plainValue(3));
    ASSERT_TRUE(eventually([&] { return raw.handler->okMessages() == 1; }));
}

TEST(LinkProtocol, UnknownTypeClearsTheInput)
{
    RawPeer<ValueHandler> raw("raw-type7");
    raw.handler->start();
    raw.send(plainValue(1));
    ASSERT_TRUE(eventually([&] { return raw.handler->okMessages() == 1; }));
    // An unknown type tells no length, so the input cannot be picked up behind it: value 2 is
    // dropped as well, and the next value to arrive is 3.
    raw.send(bytesOf({7}) + plainValue(2));
    ASSERT_TRUE(eventually([&] { return raw.log.capture->count("MessageHandler: invalid type of ChannelMessage. 7 ") == 1; }));
    EXPECT_EQ(raw.log.capture->count("_OkMessages=1"), 1);
    raw.send(plainValue(3)); // reading goes on
    ASSERT_TRUE(eventually([&] { return raw.handler->count() == 2; }));
    EXPECT_EQ(raw.handler->received()[1].value, 3u);
}

TEST(LinkProtocol, VersionMismatchEndsAnAcceptedLink)
{
    RawPeer<ValueHandler> raw("raw-version");
    // Makes a broken link end the handler's thread, in contrast to the connecting link of the next
    // test.
    raw.handler->setEndOnDisconnect();
    raw.handler->start();
    raw.send(hello(8192, 2));
    ASSERT_TRUE(eventually([&] { return raw.handler->threadFinished(); }));
    EXPECT_EQ(raw.log.capture->count("Remote version is  2, but mine is 1"), 1);
    EXPECT_FALSE(raw.handler->isActive());
}

TEST(LinkProtocol, VersionMismatchMakesAConnectingLinkRetry)
{
    // The link connects to a name the test listens on and is refused twice.
    CapturedLog log("raw-version-retry");
    // Declared before the handler, which keeps a pointer to them, and so destroyed after it.
    SocketFrameHandlerSettings settings;
    useFullProtocol(settings);
    settings.lineTest = false;
    settings.reconnectPause = TimeStamp(0.01);
    ListenerMemory listener(nullptr, "raw-version-retry");
    ValueHandler handler(&settings);
    handler.setLogContext(&log.context, false);
    handler.connectMemory("raw-version-retry");
    handler.start();
    // Each refusal must lead to a fresh connection, so every round takes a new channel from the
    // listener.
    for (int round = 1; round <= 2; ++round) {
        std::unique_ptr<AbstractChannel> peer;
        ASSERT_TRUE(eventually([&] {
            // Gives null until the handler has connected, hence the polling.
            peer.reset(listener.nextChannel());
            return peer != nullptr;
        }));
        const std::string bytes = hello(8192, 2);
        peer->WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // The log keeps the lines of earlier rounds, so the count is compared with the round
        // number.
        ASSERT_TRUE(eventually([&] { return log.capture->count("Remote version is  2") >= round; }));
        ASSERT_TRUE(eventually([&] { return log.capture->count("read/write Messages return false, waiting.") >= round; }));
    }
    // A mismatch costs a connecting link its connection but not its thread.
    EXPECT_FALSE(handler.threadFinished());
}

TEST(LinkProtocol, MultipartPartsInAnyOrderOrDuplicated)
{
    // The default expiry of ten seconds: a slow host must not expire the
    // message between its parts.
    RawPeer<BlobHandler> raw("raw-parts");
    raw.handler->start();
    // 7004 bytes with the length in front, cut below into 3000, 3000 and 1004.
    const std::string message = blobEncoding(std::string(7000, 'm'));
    const std::string p0 = part(0, 3, 77, message.substr(0, 3000));
    const std::string p1 = part(1, 3, 77, message.substr(3000, 3000));
    const std::string p2 = part(2, 3, 77, message.substr(6000));
    raw.send(p2 + p0 + p0); // the duplicate is ignored
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Three parts have arrived, but just two different ones, so nothing may be delivered yet.
    EXPECT_EQ(raw.handler->count(), 0u);
    raw.send(p1);
    ASSERT_TRUE(eventually([&] { return raw.handler->count() == 1; }));
    EXPECT_EQ(raw.handler->received()[0].bytes, std::string(7000, 'm'));
    // Parts that disagree on their count drop the message.
    raw.send(part(0, 2, 78, "x") + part(1, 3, 78, "y"));
    ASSERT_TRUE(eventually([&] { return raw.log.capture->count("parts disagree") == 1; }));
    // A message of a single part still works after the dropped one, and is complete at once.
    raw.send(part(0, 1, 79, blobEncoding("one")));
    ASSERT_TRUE(eventually([&] { return raw.handler->count() == 2; }));
    EXPECT_EQ(raw.handler->received()[1].bytes, "one");
    EXPECT_EQ(raw.log.capture->count("Multipart last recieved at "), 0);
}

TEST(LinkProtocol, MultipartMessageMissingAPartExpires)
{
    RawPeer<BlobHandler> raw("raw-parts-expiry");
    raw.settings.partExpiry = TimeStamp(0.05);
    raw.handler->start();
    const std::string message = blobEncoding(std::string(7000, 'm'));
    raw.send(part(0, 2, 79, message.substr(0, 10)));
    ASSERT_TRUE(eventually([&] { return raw.log.capture->count("Multipart last recieved at ") == 1; }));
    // One part of the two had arrived when the message was given up.
    EXPECT_EQ(raw.log.capture->count(", 1/2 parts; erasing."), 1);
    // Its late part alone makes nothing.
    raw.send(part(1, 2, 79, message.substr(10)));
    // Sent behind the late part, so once it is delivered as the first message, that part has been
    // read without completing anything.
    raw.send(bytesOf({0}) + blobEncoding("after"));
    ASSERT_TRUE(eventually([&] { return raw.handler->count() == 1; }));
    EXPECT_EQ(raw.handler->received()[0].bytes, "after");
}

TEST(LinkProtocol, BoundsOnWhatAPeerAnnounces)
{
    RawPeer<BlobHandler> raw("raw-bounds");
    raw.settings.maxFrameSize = 4096;
    raw.settings.maxPartCount = 100;
    raw.handler->start();
    // A part announcing four thousand million bytes waits only up to the
    // largest frame, then its bytes are dropped as broken.
    raw.send(bytesOf({3, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0xff, 0xff, 0xff, 0xff}));
    // The 21 bytes above and these 5000 exceed the largest frame of 4096, which ends the wait for
    // the announced length.
    raw.send(std::string(5000, 'z'));
    ASSERT_TRUE(eventually([&] { return raw.log.capture->count("broken message") == 1; }));
    // Far above the 100 parts allowed, so the message is refused at its first part.
    raw.send(part(0, 1000000, 5, "a"));
    ASSERT_TRUE(eventually([&] { return raw.log.capture->count("announces 1000000 parts") == 1; }));
    // Neither refusal may cost the link its ability to read.
    raw.send(bytesOf({0}) + blobEncoding("fine"));
    ASSERT_TRUE(eventually([&] { return raw.handler->count() == 1; }));
}

TEST(LinkQueue, LabelCheckAndSplitCounts)
{
    SocketFrameHandlerSettings settings;
    useFullProtocol(settings);
    settings.acknowledge = false; // no window in the way
    ValueHandler handler(&settings);
    ScriptedChannel *channel = new ScriptedChannel;
    handler.setChannel(channel);
    auto *first = new Value32Frame(1);
    first->setLabel(9);
    EXPECT_TRUE(handler.queueFrame(first, true, true));
    auto *second = new Value32Frame(2);
    second->setLabel(9);
    // The label check refuses a frame while its label is still queued. The same object is queued
    // again on the next line, so a refusal leaves it usable.
    EXPECT_FALSE(handler.queueFrame(second, true));
    EXPECT_TRUE(handler.queueFrame(second, false, true)); // without the check always accepted
    EXPECT_EQ(handler.getLabelQueueCount(9), 2);
    EXPECT_EQ(handler.getLabelQueueCount(0), 0);

    BlobHandler blobs(&settings);
    blobs.setChannel(new ScriptedChannel);
    auto *big = new BlobFrame(std::string(6996, 'b')); // 7000 bytes encoded
    big->setLabel(9);
    EXPECT_TRUE(blobs.queueFrame(big, false, true));
    // Split into parts of at most 3000 bytes, the frame makes 3 parts, and the count for the label
    // covers each of them.
    EXPECT_EQ(blobs.getLabelQueueCount(9), 3);
    EXPECT_TRUE(blobs.step());
    // With no window in the way, one step sends all that is queued.
    EXPECT_EQ(blobs.getLabelQueueCount(9), 0);
    EXPECT_TRUE(handler.step());
    EXPECT_EQ(handler.getLabelQueueCount(9), 0);
    auto *third = new Value32Frame(3);
    third->setLabel(9);
    // Label 9 is free again after the step, so the check passes now. This third value is queued
    // but not sent, and the bytes written still cover two values.
    EXPECT_TRUE(handler.queueFrame(third, true, true));
    // Typed: 5 bytes per value after the 17 bytes of the hello.
    EXPECT_EQ(channel->written.size(), 17u + 2 * 5);
}

TEST(LinkQueue, SplitPartsCarryOneMessageId)
{
    ScriptedBlobs blobs;
    blobs.settings.acknowledge = false;
    BlobHandler &handler = blobs.handler();
    ScriptedChannel *channel = blobs.channel;
    handler.queueFrame(new BlobFrame(std::string(6996, 'b')), false, true);
    // 604 bytes encoded fit into one part, yet they still travel as a part, with a count of 1.
    handler.queueFrame(new BlobFrame(std::string(600, 'c')), false, true); // one part
    EXPECT_TRUE(handler.step());
    // Skips the hello; what follows must be nothing but parts.
    std::vector<char> bytes(channel->written.begin() + 17, channel->written.end());
    ByteBuffer buffer(&bytes);
    ByteStream stream(&buffer, 7);
    std::vector<MultipartFrame> parts;
    while (buffer.readable() > 0) {
        ASSERT_EQ(stream.readU8(), 3);
        MultipartFrame p;
        ASSERT_EQ(p.readFromByteStream(stream), 0);
        parts.push_back(p);
    }
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].data.size(), 3000u);
    EXPECT_EQ(parts[1].data.size(), 3000u);
    EXPECT_EQ(parts[2].data.size(), 1000u);
    EXPECT_EQ(parts[2].partIndex, 2u);
    EXPECT_EQ(parts[0].partCount, 3u);
    EXPECT_EQ(parts[0].messageId, parts[2].messageId);
    EXPECT_EQ(parts[3].partCount, 1u);
    // The receiver joins parts by this id, so two messages must not share one.
    EXPECT_NE(parts[3].messageId, parts[0].messageId);
}

TEST(LinkProtocol, IdleLimitEndsAQuietAcceptedLink)
{
    RawPeer<ValueHandler> raw("raw-idle");
    raw.settings.idleLimit = TimeStamp(0.05);
    raw.handler->setEndOnDisconnect();
    raw.handler->start();
    // Nothing received yet: no limit applies.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Twice the idle limit has passed by now.
    EXPECT_FALSE(raw.handler->threadFinished());
    raw.send(plainValue(1));
    // Once a frame has been received, the limit applies, and the silence after it ends the link.
    ASSERT_TRUE(eventually([&] { return raw.handler->threadFinished(); }));
    EXPECT_EQ(raw.handler->count(), 1u);
}

// A message larger than the read size is taken whole in the cycle that
// finds all its bytes there, whatever the settings: plain frames with the
// defaults (256 bytes a read, no reading while full), typed frames, and
// parts of a split frame.
TEST(LinkInput, LargeMessagesArriveInOneCycle)
{
    const std::string payload(64 * 1024, 'p');
    struct Case
    {
        const char *name;
        bool fullProtocol;
        std::string bytes;
    };
    // The third case cuts an encoding of 65,540 bytes into 40,000 and 25,540.
    const Case cases[] = {
        {"defaults", false, blobEncoding(payload)},
        {"typed", true, bytesOf({0}) + blobEncoding(payload)},
        {"parts", true, part(0, 2, 5, blobEncoding(payload).substr(0, 40000))
                            + part(1, 2, 5, blobEncoding(payload).substr(40000))},
    };
    for (const Case &c : cases) {
        SocketFrameHandlerSettings settings;
        if (c.fullProtocol) {
            useFullProtocol(settings);
            // Takes away the help of reading on while the buffer is full, so the large message has
            // to arrive without it.
            settings.readWhileFull = false;
        }
        BlobHandler handler(&settings);
        auto *channel = new ScriptedChannel;
        channel->add(c.bytes);
        handler.setChannel(channel);
        // At 256 bytes a read the plain message would need 257 reads, so the small limit below
        // shows that the read size grows with the message.
        EXPECT_TRUE(handler.step()) << c.name;
        ASSERT_EQ(handler.count(), 1u) << c.name;
        EXPECT_EQ(handler.received()[0].bytes, payload) << c.name;
        // Large reads, not one of bufferSize bytes after another.
        EXPECT_LE(channel->reads, 4) << c.name;
    }
}

// A cycle that reads a long run of messages acknowledges them as it goes,
// not only at its end: the sender's window never waits for the whole cycle.
// Every byte is acknowledged once.
TEST(LinkInput, LongReadsAreAcknowledgedAsTheyGo)
{
    ScriptedBlobs blobs;
    // Without a hello the output holds nothing but acknowledgements of 5 bytes and can be read in
    // a plain loop.
    blobs.settings.hello = false;
    BlobHandler &handler = blobs.handler();
    ScriptedChannel *channel = blobs.channel;
    std::string stream;
    // Each message takes 4005 bytes with type and length, 400,500 in all.
    for (int i = 0; i < 100; ++i)
        stream += bytesOf({0}) + blobEncoding(std::string(4000, char('a' + i % 26)));
    channel->add(stream);
    EXPECT_TRUE(handler.step());
    EXPECT_EQ(handler.count(), 100u);
    std::vector<char> bytes(channel->written.begin(), channel->written.end());
    ByteBuffer buffer(&bytes);
    ByteStream ackStream(&buffer, 7);
    std::vector<uint32_t> acks;
    while (buffer.readable() >= 5) {
        ASSERT_EQ(ackStream.readU8(), 1);
        acks.push_back(ackStream.readU32());
    }
    // At least two acknowledgements, the first for less than the whole input, show that they were
    // not saved up for the end of the cycle.
    ASSERT_GE(acks.size(), 2u);
    EXPECT_LT(acks[0], stream.size());
    uint64_t sum = 0;
    for (uint32_t a : acks)
        sum += a;
    EXPECT_EQ(sum, stream.size());
}

// A frame the link splits is written from one encoding as exactly the
// messages MultipartAssembler::split makes of it: every length around the
// part size, in both byte orders, with its label and cancel flag.
TEST(LinkQueue, SplitMessagesAreWrittenAsTheirParts)
{
    // The length in front adds 4 bytes: 2996 fills a part of 3000 exactly, 2997 needs a second
    // part and 5996 fills two.
    const size_t lengths[] = {0, 1, 2995, 2996, 2997, 5996, 6996, 65536};
    const uint32_t partSizes[] = {3000, 500, 97};
    const int orders[] = {7, 0};
    const auto cancel = std::make_shared<std::atomic<bool>>(false);
    for (const size_t length : lengths) {
        BlobFrame frame(std::string(length, 'q'));
        frame.setLabel(4);
        frame.setCancelFlag(cancel);
        for (const uint32_t partSize : partSizes) {
            for (const int order : orders) {
                std::vector<char> expected;
                ByteBuffer expectedBuffer(&expected);
                ByteStream reference(&expectedBuffer, order);
                // The expected bytes: each part written on its own behind its type byte, with the
                // same message id as below.
                const std::vector<MultipartFrame *> parts = MultipartAssembler::split(frame, partSize, 77);
                for (MultipartFrame *p : parts) {
                    reference.put8(3);
                    p->writeToByteStream(reference);
                    // The caller has to release the parts that split returns.
                    release(p);
                }
                SplitMessage message(frame, partSize, 77);
                std::vector<char> written;
                ByteBuffer writtenBuffer(&written);
                ByteStream stream(&writtenBuffer, order);
                // Writes the type byte of the first part alone. Those of later parts have to come
                // from SplitMessage, or the bytes would differ from the reference.
                stream.put8(3);
                EXPECT_EQ(message.writeToByteStream(stream), 0);
                // Tells which of the 48 combinations failed, such as 2996/3000/7.
                const std::string where = std::to_string(length) + "/" + std::to_string(partSize) + "/"
                    + std::to_string(order);
                EXPECT_EQ(message.partCount(), parts.size()) << where;
                EXPECT_TRUE(message.isPart()) << where;
                EXPECT_EQ(message.getLabel(), 4u) << where;
                // Compares the shared pointers, so the message must carry the very same flag,
                // through which a later cancel reaches it.
                EXPECT_EQ(message.cancelFlag(), frame.cancelFlag()) << where;
                EXPECT_EQ(std::string(writtenBuffer.data(), size_t(writtenBuffer.size())),
                          std::string(expectedBuffer.data(), size_t(expectedBuffer.size())))
                    << where;
            }
        }
    }
}

// Messages put together one after another, in order and out of it, each
// come out as their own bytes, whatever room an earlier message left.
TEST(MultipartAssembler, MessagesInARowKeepTheirOwnBytes)
{
    struct Message
    {
        uint64_t id;
        std::string bytes;
        std::vector<uint32_t> order;
    };
    // The order lists the part indexes as they are fed in. The messages shrink from 9000 to 10
    // bytes, so remains of an earlier, longer one would show in the result.
    const Message messages[] = {
        {1, std::string(9000, 'a'), {0, 1, 2}},
        {2, std::string(7000, 'b'), {2, 0, 1}},
        {3, std::string(4000, 'c'), {0, 1}},
        {4, std::string(10, 'd'), {0}},
    };
    MultipartAssembler assembler;
    for (const Message &m : messages) {
        const uint32_t count = static_cast<uint32_t>(m.order.size());
        // Rounded up, so the last part takes the shorter rest: 7000 bytes in 3 parts give 2334,
        // 2334 and 2332.
        const size_t partLength = (m.bytes.size() + count - 1) / count;
        std::vector<char> whole;
        for (size_t k = 0; k < m.order.size(); ++k) {
            MultipartFrame part;
            part.partIndex = m.order[k];
            part.partCount = count;
            part.messageId = m.id;
            const std::string bytes = m.bytes.substr(part.partIndex * partLength, partLength);
            part.data.assign(bytes.begin(), bytes.end());
            const auto result = assembler.add(part, TimeStamp::now(), whole);
            // Complete comes with the last missing part, whatever its index: message 2 ends with
            // index 1.
            EXPECT_EQ(result, k + 1 == m.order.size() ? MultipartAssembler::Complete : MultipartAssembler::Pending)
                << m.id;
        }
        EXPECT_EQ(std::string(whole.begin(), whole.end()), m.bytes) << m.id;
        // Hands the room back for the next message, so the bytes must be compared before this
        // call.
        assembler.reuse(whole);
    }
    // A completed message must not stay behind among the waiting ones.
    EXPECT_EQ(assembler.pendingMessages(), 0u);
}
