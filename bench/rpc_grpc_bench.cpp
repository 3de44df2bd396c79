// The same two measurements as rpc_bench (round trip of a small call, a
// large reply) through gRPC over loopback TCP, for comparison.
#include <benchmark/benchmark.h>

#include <grpcpp/grpcpp.h>

#include <memory>
#include <string>

#include "rpc_grpc_echo.grpc.pb.h"

namespace {

// The size field picks the reply: above zero it is a block of that many 'r' bytes, otherwise a
// copy of the request.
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

// Runs server and client stub in one process. Port 0 lets the system choose a free port, which is
// known only once BuildAndStart has returned, so the channel is created last.
struct Endpoint
{
    Endpoint()
    {
        int port = 0;
        grpc::ServerBuilder builder;
        builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
        builder.RegisterService(&service);
        server = builder.BuildAndStart();
        auto channel = grpc::CreateChannel("127.0.0.1:" + std::to_string(port), grpc::InsecureChannelCredentials());
        stub = korvexbench::Echo::NewStub(channel);
    }
    // Stops the server while the service it points to is still alive; the members are destroyed
    // after this body.
    ~Endpoint() { server->Shutdown(); }

    size_t call(int32_t size)
    {
        korvexbench::Blob request, reply;
        request.set_size(size);
        request.set_data("7");
        grpc::ClientContext context;
        stub->Call(&context, request, &reply);
        return reply.data().size();
    }

    EchoService service;
    std::unique_ptr<grpc::Server> server;
    std::unique_ptr<korvexbench::Echo::Stub> stub;
};

// Passing 0 makes the server echo the request, so one byte of data travels each way. The endpoint
// is built before the loop and stays out of the timing.
void BM_GrpcRoundTrip(benchmark::State &state)
{
    Endpoint endpoint;
    for (auto _ : state)
        benchmark::DoNotOptimize(endpoint.call(0));
}

void BM_GrpcLargeReply(benchmark::State &state)
{
    Endpoint endpoint;
    const auto size = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(endpoint.call(size));
    // Bytes are those of the reply alone, iterations times size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

} // namespace

// Wall time is measured, since waiting for the server does not count as CPU time of this thread.
BENCHMARK(BM_GrpcRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GrpcLargeReply)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);
