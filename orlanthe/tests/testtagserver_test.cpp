/*
 * Drives the test server through real gRPC stubs over loopback and checks what it answers, what it
 * records and how its calls end. The fixture starts a server on a free port for each test and puts
 * both stubs on one channel to it. A test sets the answers or switches, makes the call, then
 * compares the reply and the server's counters. Where the server may lag behind what the client
 * already knows, the test goes through waitUntil() instead of reading a counter once.
 */
#include "orlanthe/protocol/tagvalueconversions.h"
#include "orlanthe/tests/testtagserver.h"

#include <gtest/gtest.h>

#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <thread>

using namespace Korvex;
namespace proto = korvex::scadaserver::proto;

namespace {

// Short enough to keep the suite quick; a held call outlasts it however
// slow the machine is.
constexpr auto kShortDeadline = std::chrono::milliseconds(300);

// Call this after start(): the target holds the port chosen there, and the channel keeps that
// address for good.
std::shared_ptr<grpc::Channel> channelTo(const TestTagServer &server)
{
    return grpc::CreateChannel(server.target(), grpc::InsecureChannelCredentials());
}

void shortDeadline(grpc::ClientContext &context)
{
    // The deadline is a point in time, not a duration, so it runs from here and not from the start
    // of the call.
    context.set_deadline(std::chrono::system_clock::now() + kShortDeadline);
}

// T follows from the argument, so the casts at the call sites decide which C++ type reaches
// setValue().
template <typename T> ScriptVariant variantOf(T value)
{
    ScriptVariant v;
    v.setValue(value);
    return v;
}

class TestTagServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(server.start("127.0.0.1"), 0);
        auto channel = channelTo(server);
        manager = proto::KorvexManagerService::NewStub(channel);
        tagSync = proto::TagSyncService::NewStub(channel);
    }

    // Declared first and so destroyed last: the stubs are gone before the server stops.
    TestTagServer server;
    std::unique_ptr<proto::KorvexManagerService::Stub> manager;
    std::unique_ptr<proto::TagSyncService::Stub> tagSync;
};

} // namespace

TEST_F(TestTagServerTest, TagsMakeARoundTripThroughTheServer)
{
    // Values that a narrower type or a short text form would spoil. 123456789.0 is beyond what a
    // float holds exactly, 1234567 needs seven digits where streams print six by default,
    // -9000000000 does not fit in 32 bits, and 65535, 4294967295 and 18446744073709551615 are the
    // largest of their types.
    const ScriptVariant values[] = {
        variantOf(true), variantOf(0.1f), variantOf(1234567.0f), variantOf(123456789.0),
        variantOf(std::int8_t(-56)), variantOf(std::uint8_t(44)), variantOf(std::int16_t(-2)),
        variantOf(std::uint16_t(65535)), variantOf(std::int32_t(-1)), variantOf(std::uint32_t(4294967295u)),
        variantOf(std::int64_t(-9000000000LL)), variantOf(std::uint64_t(18446744073709551615ULL)),
        variantOf(std::string("\xD0\x9F\xD1\x80\xD0\xB8")),
    };
    std::vector<TTag> sent;
    proto::SetTagsRequest request;
    for (const ScriptVariant &v : values) {
        TTag tag;
        // The size is taken before the push, so the 13 tags get the ids 1000 to 1012.
        tag.uid = 1000 + std::uint32_t(sent.size());
        tag.value = v;
        tag.quality = 192;
        tag.time = TagTime(true);
        sent.push_back(tag);
        tTagToTagValue(tag, *request.add_tags());
    }
    grpc::ClientContext setContext;
    proto::SetTagsResponse setReply;
    const grpc::Status setStatus = tagSync->SetTags(&setContext, request, &setReply);
    ASSERT_TRUE(setStatus.ok()) << setStatus.error_message();
    EXPECT_TRUE(setReply.success());

    // What the server received goes back out on the subscription stream.
    ASSERT_EQ(server.setTagsRequests().size(), 1u);
    proto::TagsUpdate update;
    *update.mutable_tags() = server.setTagsRequests()[0].tags();
    server.pushUpdate(update);
    // Both commands come before any stream exists and wait for it. The end takes effect only once
    // the queue is empty, so the first Read gets the update, the second returns false and Finish
    // gives OK.
    server.endStream();

    grpc::ClientContext streamContext;
    proto::SubscribeTagsRequest subscribe;
    subscribe.set_send_initial_values(true);
    subscribe.set_update_interval_ms(100);
    auto reader = tagSync->SubscribeTags(&streamContext, subscribe);
    proto::TagsUpdate got;
    ASSERT_TRUE(reader->Read(&got));
    EXPECT_FALSE(reader->Read(&got));
    EXPECT_TRUE(reader->Finish().ok());

    ASSERT_EQ(update.tags_size(), int(sent.size()));
    for (int i = 0; i < update.tags_size(); ++i) {
        TTag back;
        tagValueToTTag(update.tags(i), back);
        const TTag &original = sent[std::size_t(i)];
        SCOPED_TRACE(original.value.toText(true));
        EXPECT_EQ(back.uid, original.uid);
        EXPECT_EQ(back.value.type(), original.value.type());
        EXPECT_TRUE(back.value == original.value) << back.value.toText(true);
        EXPECT_EQ(back.valueType, std::uint32_t(original.value.type()));
        EXPECT_EQ(back.quality, 192);
        EXPECT_EQ(back.time.microseconds, original.time.microseconds);
        EXPECT_FALSE(back.time.invalid);
    }
    const auto requests = server.subscribeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].send_initial_values());
    EXPECT_EQ(requests[0].update_interval_ms(), 100);
}

// The server's classes override only the methods they serve; the generated base classes answer
// UNIMPLEMENTED for the rest. Each call has its own ClientContext because one cannot be used
// twice.
TEST_F(TestTagServerTest, MethodsTheConnectorNeverCallsAreUnimplemented)
{
    std::vector<grpc::Status> results;
    {
        grpc::ClientContext c;
        proto::StatusReply r;
        results.push_back(manager->Status(&c, proto::StatusRequest(), &r));
    }
    {
        grpc::ClientContext c;
        proto::StatusReply r;
        results.push_back(manager->SetKorvexState(&c, proto::SetKorvexStateRequest(), &r));
    }
    {
        grpc::ClientContext c;
        proto::HelloReply r;
        results.push_back(manager->SayHello(&c, proto::HelloRequest(), &r));
    }
    {
        grpc::ClientContext c;
        proto::GetTagsResponse r;
        results.push_back(tagSync->GetTags(&c, proto::GetTagsRequest(), &r));
    }
    {
        grpc::ClientContext c;
        proto::SetTagsResponse r;
        results.push_back(tagSync->SetRandomTags(&c, proto::SetTagsRequest(), &r));
    }
    for (const grpc::Status &s : results)
        EXPECT_EQ(s.error_code(), grpc::StatusCode::UNIMPLEMENTED);
}

TEST_F(TestTagServerTest, VersionAnswersFailsAndOutlastsTheDeadline)
{
    server.setVersion("4.2.1", "2026-12-01 10:00:00");
    {
        grpc::ClientContext c;
        proto::GetVersionResponse r;
        ASSERT_TRUE(manager->GetVersion(&c, proto::GetVersionRequest(), &r).ok());
        EXPECT_EQ(r.version(), "4.2.1");
        EXPECT_EQ(r.build_date(), "2026-12-01 10:00:00");
    }
    server.setVersionFails(true);
    {
        grpc::ClientContext c;
        proto::GetVersionResponse r;
        EXPECT_EQ(manager->GetVersion(&c, proto::GetVersionRequest(), &r).error_code(),
                  grpc::StatusCode::UNAVAILABLE);
    }
    // The failed call counts too, as the handler counts before it looks at the switch. This is
    // checked before the held call below, which may reach the server late or not at all.
    EXPECT_EQ(server.versionCalls(), 2);
    server.setVersionFails(false);
    server.setVersionHeld(true);
    {
        grpc::ClientContext c;
        shortDeadline(c);
        proto::GetVersionResponse r;
        EXPECT_EQ(manager->GetVersion(&c, proto::GetVersionRequest(), &r).error_code(),
                  grpc::StatusCode::DEADLINE_EXCEEDED);
    }
}

TEST_F(TestTagServerTest, RedundanceReportsTheMasterSwitch)
{
    for (bool master : {true, false}) {
        server.setMaster(master);
        grpc::ClientContext c;
        proto::RedundanceStatusReply r;
        ASSERT_TRUE(tagSync->GetRedundanceStatus(&c, proto::RedundanceStatusRequest(), &r).ok());
        EXPECT_EQ(r.is_master(), master);
    }
    // One call for each pass of the loop, read before the held call can add to it.
    EXPECT_EQ(server.redundanceCalls(), 2);
    server.setRedundanceHeld(true);
    grpc::ClientContext c;
    shortDeadline(c);
    proto::RedundanceStatusReply r;
    EXPECT_EQ(tagSync->GetRedundanceStatus(&c, proto::RedundanceStatusRequest(), &r).error_code(),
              grpc::StatusCode::DEADLINE_EXCEEDED);
}

TEST_F(TestTagServerTest, AHeldCallIsCountedUntilItsCallerCancels)
{
    server.setVersionHeld(true);
    grpc::ClientContext c; // no deadline: only the cancel ends the call
    grpc::Status status;
    std::thread caller([&] {
        proto::GetVersionResponse r;
        status = manager->GetVersion(&c, proto::GetVersionRequest(), &r);
    });
    // Makes sure the cancel meets a call already inside the handler. EXPECT and not ASSERT,
    // because returning here would destroy a thread that is still joinable, which terminates the
    // program.
    EXPECT_TRUE(server.waitUntil([&] { return server.callsHeld() == 1; }));
    c.TryCancel();
    caller.join();
    EXPECT_EQ(status.error_code(), grpc::StatusCode::CANCELLED);
    // The cancel ends the call for the client at once, while the handler notices it only at its
    // next poll.
    EXPECT_TRUE(server.waitUntil([&] { return server.callsHeld() == 0; }));
}

TEST_F(TestTagServerTest, SetTagsLatchAnswersAndFailures)
{
    proto::SetTagsRequest request;
    request.add_tags()->set_unique(7);

    server.setSetTagsLatchClosed(true);
    // A call waiting at the latch goes through once it opens.
    std::thread caller([&] {
        grpc::ClientContext c;
        proto::SetTagsResponse r;
        EXPECT_TRUE(tagSync->SetTags(&c, request, &r).ok());
        EXPECT_TRUE(r.success());
    });
    // Not ASSERT, for the same reason as with the other caller thread: it must be joined first.
    EXPECT_TRUE(server.waitUntil([&] { return server.setTagsWaiting() == 1; }));
    EXPECT_EQ(server.setTagsRequests().size(), 1u); // recorded on arrival
    {
        // One whose caller gives up first. It may never reach the server, or
        // reach it at any later point on a loaded machine, so it carries a
        // second tag and the counts below leave it out.
        proto::SetTagsRequest givenUp = request;
        givenUp.add_tags()->set_unique(8);
        grpc::ClientContext c;
        shortDeadline(c);
        proto::SetTagsResponse r;
        EXPECT_EQ(tagSync->SetTags(&c, givenUp, &r).error_code(), grpc::StatusCode::DEADLINE_EXCEEDED);
    }
    server.setSetTagsLatchClosed(false);
    caller.join();
    const auto plainRequests = [&] {
        const auto all = server.setTagsRequests();
        return std::count_if(all.begin(), all.end(), [](const proto::SetTagsRequest &r) { return r.tags_size() == 1; });
    };
    // Only the call that waited at the latch has a single tag so far, hence 1.
    const auto beforeAnswers = plainRequests();
    EXPECT_EQ(beforeAnswers, 1);

    proto::SetTagsResponse refusal;
    refusal.set_success(false);
    refusal.set_error_message("tag 7 is read-only");
    refusal.add_failed_unique_ids(7);
    // A refusal is carried in the reply, so the call itself still ends with OK.
    server.setSetTagsReply(refusal);
    {
        grpc::ClientContext c;
        proto::SetTagsResponse r;
        ASSERT_TRUE(tagSync->SetTags(&c, request, &r).ok());
        EXPECT_FALSE(r.success());
        EXPECT_EQ(r.error_message(), "tag 7 is read-only");
        ASSERT_EQ(r.failed_unique_ids_size(), 1);
        EXPECT_EQ(r.failed_unique_ids(0), 7);
    }
    // The refusal set above stays in place, but the status is looked at first and wins.
    server.setSetTagsStatus(grpc::Status(grpc::StatusCode::INTERNAL, "broken"));
    {
        grpc::ClientContext c;
        proto::SetTagsResponse r;
        const grpc::Status s = tagSync->SetTags(&c, request, &r);
        EXPECT_EQ(s.error_code(), grpc::StatusCode::INTERNAL);
        EXPECT_EQ(s.error_message(), "broken");
    }
    // Requests are recorded on arrival, before the answer is chosen, so the refused call and the
    // failed one both count: 1 + 2 = 3.
    ASSERT_EQ(plainRequests(), beforeAnswers + 2);
    // Holds for the given-up request as well, since its extra tag comes second.
    for (const auto &req : server.setTagsRequests())
        EXPECT_EQ(req.tags(0).unique(), 7);
}

TEST_F(TestTagServerTest, StreamEndsWithTheCommandedStatus)
{
    proto::TagsUpdate update;
    update.add_tags()->set_unique(1);
    server.pushUpdate(update);
    server.pushUpdate(update);
    // Queued behind both updates, the end waits until they are written, so the reader gets two
    // messages before the status.
    server.endStream(grpc::Status(grpc::StatusCode::ABORTED, "feed lost"));

    grpc::ClientContext c;
    auto reader = tagSync->SubscribeTags(&c, proto::SubscribeTagsRequest());
    proto::TagsUpdate got;
    int read = 0;
    while (reader->Read(&got))
        ++read;
    const grpc::Status s = reader->Finish();
    EXPECT_EQ(read, 2);
    EXPECT_EQ(s.error_code(), grpc::StatusCode::ABORTED);
    EXPECT_EQ(s.error_message(), "feed lost");
    // No wait is needed: the handler counts both writes before it returns the status that Finish()
    // has just delivered.
    EXPECT_EQ(server.updatesWritten(), 2u);
    EXPECT_TRUE(server.waitUntil([&] { return server.openStreams() == 0; }));
}

TEST_F(TestTagServerTest, InvalidUtf8UpdateFailsTheReadAndTheServerHoldsTheCall)
{
    server.pushInvalidUtf8Update();
    proto::TagsUpdate good;
    good.add_tags()->set_unique(2);
    server.pushUpdate(good);

    grpc::ClientContext c;
    auto reader = tagSync->SubscribeTags(&c, proto::SubscribeTagsRequest());
    proto::TagsUpdate got;
    EXPECT_FALSE(reader->Read(&got));
    // The read can fail before the server has counted its write, hence the wait.
    EXPECT_TRUE(server.waitUntil([&] { return server.updatesWritten() == 1; }));
    EXPECT_EQ(server.openStreams(), 1);
    // The server keeps the call open and sends no status, so without the cancel Finish() would go
    // on waiting.
    c.TryCancel();
    EXPECT_EQ(reader->Finish().error_code(), grpc::StatusCode::CANCELLED);
    EXPECT_TRUE(server.waitUntil([&] { return server.openStreams() == 0; }));

    // The update queued behind it goes to the next stream.
    grpc::ClientContext again;
    auto next = tagSync->SubscribeTags(&again, proto::SubscribeTagsRequest());
    ASSERT_TRUE(next->Read(&got));
    ASSERT_EQ(got.tags_size(), 1);
    EXPECT_EQ(got.tags(0).unique(), 2);
    // No end was commanded, so this stream too would stay open until cancelled.
    again.TryCancel();
    next->Finish();
}

TEST_F(TestTagServerTest, StopEndsAnOpenStreamAndTheServerRestartsOnItsPort)
{
    const int port = server.port();
    grpc::ClientContext c;
    auto reader = tagSync->SubscribeTags(&c, proto::SubscribeTagsRequest());
    // SubscribeTags() can return before the handler runs; the wait makes sure that stop() meets an
    // open stream.
    ASSERT_TRUE(server.waitUntil([&] { return server.openStreams() == 1; }));
    server.stop();
    proto::TagsUpdate got;
    EXPECT_FALSE(reader->Read(&got));
    EXPECT_FALSE(reader->Finish().ok());

    // The stub used below still points at the address from SetUp(), so it reaches the new server
    // only if the port is the same.
    ASSERT_EQ(server.start("127.0.0.1", port), port);
    grpc::ClientContext again;
    proto::GetVersionResponse r;
    EXPECT_TRUE(manager->GetVersion(&again, proto::GetVersionRequest(), &r).ok());
}

TEST(TestTagServerPair, TwoServersShareOnePortOnTwoAddresses)
{
    TestTagServer first, second;
    const int port = startOnSharedPort(first, second);
    ASSERT_NE(port, 0);
    EXPECT_EQ(first.target(), "127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(second.target(), "127.0.0.2:" + std::to_string(port));
    // Different versions show which server answered, and a count of 1 on each shows that no call
    // went to the other.
    first.setVersion("first", "d1");
    second.setVersion("second", "d2");
    for (TestTagServer *server : {&first, &second}) {
        auto stub = proto::KorvexManagerService::NewStub(channelTo(*server));
        grpc::ClientContext c;
        proto::GetVersionResponse r;
        ASSERT_TRUE(stub->GetVersion(&c, proto::GetVersionRequest(), &r).ok());
        EXPECT_EQ(r.version(), server == &first ? "first" : "second");
        EXPECT_EQ(server->versionCalls(), 1);
    }
    // A second listener on a taken address and port is refused, not shared.
    TestTagServer intruder;
    EXPECT_EQ(intruder.start("127.0.0.1", port), 0);
}
