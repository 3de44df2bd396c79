// Remote calls: round trip of one small call and a 100 kB reply, over the
// in-process name and loopback TCP, beside the same two through gRPC unary
// calls when gRPC is there. The benchmarks are registered side by side and
// repeated, so project and anchor run under the same load; every round trip
// is timed for p50 and p99.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "bench/benchlatency.h"
#include "core/rpc/rpcservice.h"
#include "core/rpc/rpcserviceclient.h"

#ifdef KORVEX_BENCH_GRPC
#include <grpcpp/grpcpp.h>

#include "rpc_grpc_echo.grpc.pb.h"
#endif

namespace {

// Server and client of one connection, held in one process. The constructor returns once both ends
// see the connection, so a benchmark that builds this before its loop leaves connection setup out
// of the timing. Members are destroyed in reverse order, so the client goes before the service it
// talks to.
struct Endpoint
{
    explicit Endpoint(bool tcp)
    {
        service.registerMethod("bench", "echo", [](const std::vector<ScriptVariant> &in, std::vector<ScriptVariant> &out) {
            out = in;
        });
        // The first argument is the reply length: 100000 gives a string of 100000 'r' characters.
        // at() throws when the argument list is empty, and the length must not be negative,
        // because the cast to size_t would turn it into a huge number.
        service.registerMethod("bench", "blob", [](const std::vector<ScriptVariant> &in, std::vector<ScriptVariant> &out) {
            ScriptVariant text;
            text.setValue(std::string(static_cast<size_t>(in.at(0).toInt32()), 'r'));
            out.push_back(text);
        });
        // The service has to listen before the client connects, and the TCP port is read back from
        // the service only after listenPort, since the client needs the actual number and not the
        // 0 passed in.
        if (tcp) {
            service.listenPort(0);
            client.connectTcp("127.0.0.1", service.tcpPort());
        } else {
            service.listenName("bench-rpc");
            client.connectName("bench-rpc");
        }
        // Both conditions are needed: the client can report itself connected before the service
        // has counted the connection.
        while (!client.isConnected() || service.connectionCount() == 0)
            std::this_thread::yield();
    }

    // One call, waited for.
    size_t call(const char *method, int32_t argument)
    {
        // Zero means that no answer has come yet. The callback therefore stores the byte size plus
        // one, or 1 for an empty result list, so even a value of size 0 ends the wait. The
        // callback holds a reference to this local, and the loop below keeps the frame alive until
        // it has stored its value.
        std::atomic<size_t> answered{0};
        ScriptVariant value;
        value.setValue(argument);
        client.beginCall("bench");
        client.addCall(method, {value}, [&](std::vector<ScriptVariant> &results) {
            answered = results.empty() ? 1 : results[0].byteSize() + 1;
        });
        client.send();
        while (answered.load() == 0)
            std::this_thread::yield();
        return answered.load();
    }

    RpcService service;
    RpcServiceClient client;
};

template <class Call>
void timeCalls(benchmark::State &state, Call call)
{
    // The recorder brackets each call separately, which gives the percentiles their samples;
    // report runs once, after the last iteration.
    LatencyRecorder latency;
    for (auto _ : state) {
        latency.start();
        benchmark::DoNotOptimize(call());
        latency.stop();
    }
    latency.report(state);
}

void BM_RpcRoundTrip(benchmark::State &state)
{
    // A nonzero first argument selects TCP, zero the in-process name.
    Endpoint endpoint(state.range(0) != 0);
    timeCalls(state, [&] { return endpoint.call("echo", 7); });
    state.SetLabel(state.range(0) ? "tcp" : "local");
}

void BM_RpcLargeReply(benchmark::State &state)
{
    Endpoint endpoint(state.range(0) != 0);
    const auto size = static_cast<int32_t>(state.range(1));
    timeCalls(state, [&] { return endpoint.call("blob", size); });
    // Counts the reply payload alone: 1000 iterations of 100000 bytes make 100,000,000 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    state.SetLabel(state.range(0) ? "tcp" : "local");
}

#ifdef KORVEX_BENCH_GRPC
// One method serves both measurements: a positive size asks for a reply of that many bytes, and
// any other size sends the request back unchanged.
class EchoService final : public korvexbench::Echo::Service
{
    grpc::Status Call(grpc::ServerContext *, const korvexbench::Blob *request, korvexbench::Blob *reply) override
    {
        if (request->size() > 0)
            reply->set_data(std::string(static_cast<size_t>(request->size()), 'r'));
        else
            *reply = *request;
        return grpc::Status::OK;
    }
};

struct GrpcEndpoint
{
    GrpcEndpoint()
    {
        int port = 0;
        grpc::ServerBuilder builder;
        // gRPC writes the chosen port through &port during BuildAndStart, so the channel address
        // can be put together only after that call.
        builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
        builder.RegisterService(&service);
        server = builder.BuildAndStart();
        stub = korvexbench::Echo::NewStub(
            grpc::CreateChannel("127.0.0.1:" + std::to_string(port), grpc::InsecureChannelCredentials()));
    }
    // Shutdown stops the calls before any member is destroyed. The server, declared after the
    // service, is then destroyed first, as it keeps a raw pointer to the service.
    ~GrpcEndpoint() { server->Shutdown(); }

    size_t call(int32_t size)
    {
        korvexbench::Blob request, reply;
        request.set_size(size);
        request.set_data("7");
        // A ClientContext may serve one call only, so each call makes its own and its cost is part
        // of the timing.
        grpc::ClientContext context;
        stub->Call(&context, request, &reply);
        return reply.data().size();
    }

    EchoService service;
    std::unique_ptr<grpc::Server> server;
    std::unique_ptr<korvexbench::Echo::Stub> stub;
};

void BM_GrpcRoundTrip(benchmark::State &state)
{
    GrpcEndpoint endpoint;
    // Size 0 takes the echo branch, so the reply carries the single byte "7".
    timeCalls(state, [&] { return endpoint.call(0); });
}

void BM_GrpcLargeReply(benchmark::State &state)
{
    GrpcEndpoint endpoint;
    const auto size = static_cast<int32_t>(state.range(0));
    timeCalls(state, [&] { return endpoint.call(size); });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
#endif

} // namespace

#ifdef KORVEX_BENCH_GRPC
// Real time is used because the calling thread spends much of a round trip waiting, which its CPU
// time would not show.
BENCHMARK(BM_GrpcRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
#endif
BENCHMARK(BM_RpcRoundTrip)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
#ifdef KORVEX_BENCH_GRPC
BENCHMARK(BM_GrpcLargeReply)->Arg(100000)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
#endif
BENCHMARK(BM_RpcLargeReply)->Args({1, 100000})->Args({0, 100000})->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
