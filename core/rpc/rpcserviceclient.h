#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/link/socketframehandlersettings.h"
#include "core/time/timestamp.h"
#include "core/values/scriptvariant.h"

class LogContext;
class RpcFrame;

namespace Korvex {
template <class Owner, class F> class SocketFrameHandlerTemplate2;
}

// The asking end of remote calls: one link to a service, requests built of
// calls with result callbacks, replies matched by call id. Result callbacks
// run on the client's link thread.
//
// A request in flight when the link dies is answered with empty results;
// with a reply time-out set (replyTimeout, off by default) so is a request
// that waits too long, whatever the state of the link. A request answered so
// is never sent afterwards, and a reply that comes after its request was
// answered is dropped. A result callback may destroy or reconnect the
// client.
class RpcServiceClient : public Korvex::SocketFrameHandlerSettings
{
public:
    using ResultCallback = std::function<void(std::vector<ScriptVariant> &results)>;

    explicit RpcServiceClient(LogContext *log = nullptr);
    ~RpcServiceClient() override;

    RpcServiceClient(const RpcServiceClient &) = delete;
    RpcServiceClient &operator=(const RpcServiceClient &) = delete;

    // Nothing happens for the target of the last call while its link runs.
    void connectTcp(const std::string &host, int32_t port);
    // A new link to an in-process name; replaces any earlier one.
    void connectName(const std::string &name);

    void beginCall(const std::string &context);
    void addCall(const std::string &method, const std::vector<ScriptVariant> &arguments,
                 ResultCallback callback);
    // Sends the current request; false (and the request is dropped) when not
    // connected.
    bool send();

    bool isConnected() const;
    void closeChannel();
    // Requests sent or being built, not yet answered.
    size_t pendingCount() const;
    // The call id the next send gives its request.
    uint64_t nextCallId() const;

    // Called by the link for each reply; never answers.
    bool calling(RpcFrame &reply);
    bool handleTyped(RpcFrame *frame, RpcFrame *) { return calling(*frame); }

private:
    struct PendingCall
    {
        std::string method;
        std::vector<ScriptVariant> arguments;
        ResultCallback callback;
    };
    struct PendingRequest
    {
        std::string context;
        uint64_t callId = 0;
        bool sent = false;
        TimeStamp sentAt;
        std::vector<PendingCall> calls;
        // Set once the request is answered as failed: its frame, if still
        // queued, is then never sent.
        std::shared_ptr<std::atomic<bool>> givenUp = std::make_shared<std::atomic<bool>>(false);
    };
    using Request = std::shared_ptr<PendingRequest>;
    using Handler = Korvex::SocketFrameHandlerTemplate2<RpcServiceClient, RpcFrame>;

    Handler *newHandler();
    void replaceHandler(Handler *handler);
    // Ends the current link; from the link's own thread (a callback) it
    // ends on its own once the callback is over.
    void dropHandler();
    // Answers every sent request for which `due` holds with empty results.
    template <class Due>
    void answerEmpty(Due due);

    LogContext *m_log;
    std::unique_ptr<Handler> m_handler;
    mutable std::recursive_mutex m_lock;
    std::deque<Request> m_pending;
    std::string m_host;
    uint64_t m_nextCallId;
    Request m_current;
    int32_t m_port = 0;
};
