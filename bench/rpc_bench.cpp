// Remote calls: round-trip latency of one small call and throughput of
// large replies, over the in-process name and loopback TCP.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/rpc/rpcservice.h"
#include "core/rpc/rpcserviceclient.h"

namespace {

struct Endpoint
{
    explicit Endpoint(bool tcp)
    {
        service.registerMethod("bench", "echo", [](const std::vector<ScriptVariant> &in, std::vector<ScriptVariant> &out) {
            out = in;
        });
        service.registerMethod("bench", "blob", [](const std::vector<ScriptVariant> &in, std::vector<ScriptVariant> &out) {
            ScriptVariant text;
            text.setValue(std::string(static_cast<size_t>(in.at(0).toInt32()), 'r'));
            out.push_back(text);
        });
        if (tcp) {
            service.listenPort(0);
            client.connectTcp("127.0.0.1", service.tcpPort());
        } else {
            service.listenName("bench-rpc");
            client.connectName("bench-rpc");
        }
        while (!client.isConnected() || service.connectionCount() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // One call, waited for.
    size_t call(const char *method, int32_t argument)
    {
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

void BM_RpcRoundTrip(benchmark::State &state)
{
    Endpoint endpoint(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(endpoint.call("echo", 7));
    state.SetLabel(state.range(0) ? "tcp" : "local");
}

void BM_RpcLargeReply(benchmark::State &state)
{
    Endpoint endpoint(state.range(0) != 0);
    const auto size = static_cast<int32_t>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(endpoint.call("blob", size));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    state.SetLabel(state.range(0) ? "tcp" : "local");
}

} // namespace

BENCHMARK(BM_RpcRoundTrip)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RpcLargeReply)->Args({0, 100000})->Args({1, 100000})->UseRealTime()->Unit(benchmark::kMillisecond);
