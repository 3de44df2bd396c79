// A remote-call service in a process of its own, for tests that kill and
// restart the answering side. Usage: core_rpc_peer [port]; prints
// "PORT <n>" once it listens on loopback, then serves until killed.
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "core/rpc/rpcservice.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RpcService service;
    service.registerMethod("math", "add", [](const std::vector<ScriptVariant> &in, std::vector<ScriptVariant> &out) {
        int32_t sum = 0;
        for (const ScriptVariant &v : in)
            sum += v.toInt32();
        ScriptVariant result;
        result.setValue(sum);
        out.push_back(result);
    });
    const auto port = static_cast<uint16_t>(argc > 1 ? std::atoi(argv[1]) : 0);
    if (!service.listenPort(port, {"127.0.0.1"}))
        return 1;
    std::printf("PORT %u\n", static_cast<unsigned>(service.tcpPort()));
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
