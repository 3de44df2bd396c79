// Tag updates through the connection's stream thread (conversion to TTag
// and the tags signal included) beside a bare reader on the generated stub
// that only counts the tags it receives. Both read the same test server
// fed the same batches, so the difference is the connection's own cost.
#include "orlanthe/connection/grpcmainobjectsingleton.h"
#include "orlanthe/tests/testtagserver.h"

#include <benchmark/benchmark.h>
#include <grpcpp/grpcpp.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace proto = korvex::scadaserver::proto;

namespace {

// With 50 updates an iteration this makes 5000 tags a round, in both benchmarks.
constexpr int kTagsPerUpdate = 100;
constexpr int kUpdatesPerIteration = 50;

// Tags alternate between two types, with their values as text: tag 1000 is the integer -42, tag
// 1001 the double 1234.5678, and so on up to 1099.
proto::TagsUpdate sampleUpdate()
{
    proto::TagsUpdate update;
    for (int i = 0; i < kTagsPerUpdate; ++i) {
        proto::TagValue *tag = update.add_tags();
        tag->set_unique(1000 + i);
        tag->set_type(i % 2 ? proto::TYPE_FLOAT64 : proto::TYPE_INT32);
        tag->set_value(i % 2 ? "1234.5678" : "-42");
        tag->set_quality(192);
        tag->set_timestamp_us(1700000000000000 + i);
    }
    return update;
}

void BM_ConnectionStreamToSubscriber(benchmark::State &state)
{
    TestTagServer server;
    const int port = server.start("127.0.0.1");
    Korvex::GrpcMainObjectSingleton connection;
    connection.SetPort(port);
    connection.AddIPToConnectionList("127.0.0.1");
    std::mutex mutex;
    std::condition_variable cv;
    // Written by the tags callback and read by the benchmark loop, in both places under mutex.
    std::uint64_t received = 0;
    connection.SubscribeOnConnect([](const std::string &) { return true; });
    connection.SubscribeOnTags([&](const std::vector<Korvex::TTag> &tags) {
        std::lock_guard<std::mutex> lock(mutex);
        received += tags.size();
        cv.notify_all();
    });
    connection.runControlCycleOnce();
    // Waits for the stream to open on the server, so that no update is pushed before there is a
    // reader.
    if (!connection.IsConnected() || !server.waitUntil([&] { return server.openStreams() == 1; })) {
        state.SkipWithError("no connection to the test server");
        return;
    }
    const proto::TagsUpdate update = sampleUpdate();
    std::uint64_t target = 0;
    for (auto _ : state) {
        // The target is cumulative because received is never reset: 5000 after the first round,
        // 10,000 after the second. The wait checks the count under the lock, so a notification
        // sent before it starts is not missed.
        target += std::uint64_t(kUpdatesPerIteration) * kTagsPerUpdate;
        for (int i = 0; i < kUpdatesPerIteration; ++i)
            server.pushUpdate(update);
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return received >= target; });
    }
    state.SetItemsProcessed(std::int64_t(target));
    // The tags callback refers to mutex, cv and received, which are destroyed before connection,
    // so it is stopped while they still exist.
    connection.Stop();
}
BENCHMARK(BM_ConnectionStreamToSubscriber)->UseRealTime();

// Pushes and reads on one thread: 50 updates go out, then up to 50 blocking reads take them in. A
// failed read ends the round early, and only the tags that arrived are counted.
void BM_BareStubStreamReader(benchmark::State &state)
{
    TestTagServer server;
    server.start("127.0.0.1");
    auto stub = proto::TagSyncService::NewStub(grpc::CreateChannel(server.target(), grpc::InsecureChannelCredentials()));
    grpc::ClientContext context;
    proto::SubscribeTagsRequest request;
    request.set_send_initial_values(true);
    request.set_update_interval_ms(100);
    auto reader = stub->SubscribeTags(&context, request);
    if (!server.waitUntil([&] { return server.openStreams() == 1; })) {
        state.SkipWithError("no stream from the test server");
        return;
    }
    const proto::TagsUpdate update = sampleUpdate();
    proto::TagsUpdate got;
    std::uint64_t received = 0;
    for (auto _ : state) {
        for (int i = 0; i < kUpdatesPerIteration; ++i)
            server.pushUpdate(update);
        for (int i = 0; i < kUpdatesPerIteration && reader->Read(&got); ++i)
            received += std::uint64_t(got.tags_size());
    }
    state.SetItemsProcessed(std::int64_t(received));
    // Finish() waits for the call to end, so the call is cancelled first instead of relying on the
    // server to close the stream.
    context.TryCancel();
    reader->Finish();
}
BENCHMARK(BM_BareStubStreamReader)->UseRealTime();

} // namespace
