#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/link/socketframehandlersettings.h"
#include "core/values/scriptvariant.h"

class LogContext;
class RpcFrame;

namespace Korvex {
template <class Owner, class F> class SocketFrameServiceTemplate2;
}

// The answering end of remote calls: listens through a frame service and
// runs registered methods, looked up by context and name, on the link
// thread of the calling client's link.
class RpcService : public Korvex::SocketFrameHandlerSettings
{
public:
    using Method = std::function<void(const std::vector<ScriptVariant> &arguments,
                                      std::vector<ScriptVariant> &results)>;

    explicit RpcService(LogContext *log = nullptr);
    ~RpcService() override;

    RpcService(const RpcService &) = delete;
    RpcService &operator=(const RpcService &) = delete;

    // Listens on TCP `port` (0 picks a free one) at the loopback addresses,
    // or at `addresses` when given. Peers outside `allowedPeers` (when not
    // empty) are refused. False when no address could be listened on.
    bool listenPort(uint16_t port, const std::vector<std::string> &addresses = {},
                    const std::set<std::string> &allowedPeers = {});
    // Listens on an in-process name; false while another listener holds it
    // (the service keeps trying and takes the name once it is free).
    bool listenName(const std::string &name);
    // The TCP port listened on, 0 when none.
    uint16_t tcpPort() const;

    void registerMethod(const std::string &context, const std::string &method, Method callback);
    int32_t connectionCount() const;

    // Answers one request; every request gets a reply.
    bool dispatch(RpcFrame &request, RpcFrame &reply);
    // Called by the links.
    bool handleTyped(RpcFrame *request, RpcFrame *reply) { return dispatch(*request, *reply); }

private:
    using Service = Korvex::SocketFrameServiceTemplate2<RpcService, RpcFrame>;
    bool begin(Service *service);

    LogContext *m_log;
    std::unique_ptr<Service> m_service;
    mutable std::mutex m_registryLock;
    std::map<std::string, std::map<std::string, Method>> m_contexts;
};
