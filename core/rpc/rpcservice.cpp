/*
 * Answers remote-call frames by running callbacks registered under a context and a method name.
 * Both listen functions build a frame service and hand it to begin, which takes ownership, starts
 * listening and then starts its thread. Requests arrive at dispatch, which copies the matching
 * callbacks under the registry lock, runs them in request order without it, and fills a reply
 * whose calls line up with the request's by index.
 */
#include "core/rpc/rpcservice.h"

#include "core/log/logcontext.h"
#include "core/log/logmessage.h"
#include "core/rpc/rpcframe.h"
#include "core/rpc/rpcsettings.h"
#include "core/rpc/socketframeservicetemplate2.h"

RpcService::RpcService(LogContext *log)
    : m_log(log)
{
    useRemoteCallSettings(*this);
}

RpcService::~RpcService()
{
    // Destroyed first by hand: m_service is declared before the registry and its lock, so the
    // default order would take those away while links might still be dispatching.
    m_service.reset();
}

bool RpcService::begin(Service *service)
{
    m_service.reset(service);
    m_service->setLogContext(m_log, false);
    // Before the service thread runs: it polls the same listeners.
    const bool listening = m_service->startListening();
    m_service->start();
    // The thread runs even when listening failed, so false reports the first attempt and not the
    // end of the service.
    return listening;
}

bool RpcService::listenPort(uint16_t port, const std::vector<std::string> &addresses,
                            const std::set<std::string> &allowedPeers)
{
    const std::vector<std::string> &where =
        addresses.empty() ? Korvex::SocketFrameService::loopbackAddresses() : addresses;
    auto *service = new Service(this, this, port, where);
    // Set before begin, since peers can connect as soon as listening starts.
    service->setAllowedPeers(allowedPeers);
    return begin(service);
}

bool RpcService::listenName(const std::string &name)
{
    return begin(new Service(this, this, name));
}

uint16_t RpcService::tcpPort() const
{
    return m_service ? m_service->tcpPort() : 0;
}

void RpcService::registerMethod(const std::string &context, const std::string &method, Method callback)
{
    std::lock_guard<std::mutex> guard(m_registryLock);
    // A second registration under the same names replaces the earlier callback.
    m_contexts[context][method] = std::move(callback);
}

int32_t RpcService::connectionCount() const
{
    return m_service ? m_service->activeCount() : 0;
}

bool RpcService::dispatch(RpcFrame &request, RpcFrame &reply)
{
    reply.callId = request.callId;
    reply.status = RpcFrame::ContextFound;
    reply.context = request.context;
    reply.calls.assign(request.calls.size(), RpcCall());
    for (size_t i = 0; i < request.calls.size(); ++i)
        reply.calls[i].method = request.calls[i].method;

    // The callbacks are looked up under the lock and run outside it, so a
    // method may register further methods.
    std::vector<Method> methods(request.calls.size());
    {
        std::lock_guard<std::mutex> guard(m_registryLock);
        auto context = m_contexts.find(request.context);
        if (context == m_contexts.end()) {
            reply.status = RpcFrame::NoSuchContext;
            for (RpcCall &call : reply.calls)
                call.status = RpcCall::NoSuchContext;
            return true;
        }
        for (size_t i = 0; i < request.calls.size(); ++i) {
            // A missing method marks only its own call: with "a" registered and "x" not, a request
            // for both runs "a" and answers "x" with NoSuchMethod.
            auto method = context->second.find(request.calls[i].method);
            if (method == context->second.end())
                reply.calls[i].status = RpcCall::NoSuchMethod;
            else
                methods[i] = method->second;
        }
    }
    // Results the caller could not read back are answered empty. The log is
    // taken before any method runs: a method may destroy this service.
    LogContext *log = m_log;
    for (size_t i = 0; i < request.calls.size(); ++i) {
        if (!methods[i])
            continue;
        std::vector<ScriptVariant> &results = reply.calls[i].values;
        methods[i](request.calls[i].values, results);
        if (!fitsByteForm(results)) {
            LogMessage(log, 3) << "Results of " << request.context << "." << request.calls[i].method
                               << "() nest deeper than " << ScriptVariant::maxNesting << " levels; answered empty.";
            results.clear();
        }
    }
    return true;
}
