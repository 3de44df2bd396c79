/*
 * Builds remote-call requests, sends them over one link and hands the results to callbacks.
 * beginCall opens a request, addCall extends it and send turns it into a frame; the request then
 * waits in m_pending until calling matches a reply by id, or answerEmpty gives up on it after a
 * lost or replaced link or a time-out. m_lock guards the pending list and the request being built.
 * A request leaves m_pending before its callbacks run, which keeps it from being answered twice.
 */
#include "core/rpc/rpcserviceclient.h"

#include <algorithm>
#include <atomic>

#include "core/link/socketframehandlertemplate2.h"
#include "core/log/logcontext.h"
#include "core/log/logmessage.h"
#include "core/rpc/rpcframe.h"
#include "core/rpc/rpcsettings.h"

namespace {

// Clients of one in-process name share the service's link to that name, so a
// reply meant for a client that is gone can reach the next one. Giving every
// client of the process its own band of call ids lets such a reply match
// nothing (and be dropped) instead of another client's request. The first
// client still starts at 0.
uint64_t firstCallIdOfNewClient()
{
    static std::atomic<uint64_t> nextBand{0};
    // Each client gets 2^32 ids: the first counts from 0, the second from 4294967296.
    return nextBand.fetch_add(1) << 32;
}

} // namespace

RpcServiceClient::RpcServiceClient(LogContext *log)
    : m_log(log)
    , m_nextCallId(firstCallIdOfNewClient())
{
    useRemoteCallSettings(*this);
}

RpcServiceClient::~RpcServiceClient()
{
    // Nobody is called back from a client that is going away.
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // Emptied before the link ends, so that state or cycle callbacks fired while it shuts down
        // find no request to answer.
        m_pending.clear();
        m_current.reset();
    }
    dropHandler();
}

void RpcServiceClient::dropHandler()
{
    if (m_handler && m_handler->onLinkThread()) {
        Handler *handler = m_handler.release();
        // A thread cannot wait for its own end, so the handler has left the unique_ptr and is
        // handed shared ownership of itself instead of being deleted here.
        handler->releaseFromOwnThread(std::shared_ptr<Korvex::SocketFrameHandler>(handler));
        return;
    }
    m_handler.reset();
}

RpcServiceClient::Handler *RpcServiceClient::newHandler()
{
    auto *handler = new Handler(this, this);
    handler->setStateCallback([this](bool connected, Korvex::SocketFrameHandler *, int32_t) {
        if (!connected)
            answerEmpty([](const PendingRequest &) { return true; });
    });
    handler->setCycleCallback([this](Korvex::SocketFrameHandler *) {
        if (!replyTimeout.isNonZero())
            return;
        const TimeStamp now = TimeStamp::now();
        // The age must exceed the limit: with a limit of 5 seconds, a request sent at second 10 is
        // kept at second 15 and answered at the first cycle after that.
        answerEmpty([&](const PendingRequest &r) { return now - r.sentAt > replyTimeout; });
    });
    return handler;
}

void RpcServiceClient::replaceHandler(Handler *handler)
{
    // The old link's thread ends here; what it had in flight cannot be
    // answered any more.
    dropHandler();
    // Comes after the old link is dropped and before the new one is stored, so requests sent over
    // the old link are settled before the new one runs.
    answerEmpty([](const PendingRequest &) { return true; });
    handler->setLogContext(m_log, false);
    m_handler.reset(handler);
    m_handler->start();
}

void RpcServiceClient::connectTcp(const std::string &host, int32_t port)
{
    if (m_handler && host == m_host && port == m_port && !m_handler->threadFinished())
        return;
    Handler *handler = newHandler();
    handler->connectTcp(host, static_cast<uint16_t>(port), 1000, false, false);
    replaceHandler(handler);
    m_host = host;
    m_port = port;
}

void RpcServiceClient::connectName(const std::string &name)
{
    Handler *handler = newHandler();
    handler->connectMemory(name);
    replaceHandler(handler);
}

void RpcServiceClient::beginCall(const std::string &context)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_current = std::make_shared<PendingRequest>();
    m_current->context = context;
    // Listed as pending from the start, but sent is still false, so neither a lost link nor a
    // time-out answers it while it is being built.
    m_pending.push_back(m_current);
}

void RpcServiceClient::addCall(const std::string &method, const std::vector<ScriptVariant> &arguments,
                               ResultCallback callback)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Without an open request the call is discarded and its callback never runs.
    if (!m_current)
        return;
    m_current->calls.push_back({method, arguments, std::move(callback)});
}

bool RpcServiceClient::send()
{
    RpcFrame *frame = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (!m_current)
            return false;
        bool writable = true;
        for (const PendingCall &call : m_current->calls)
            writable = writable && fitsByteForm(call.arguments);
        // One argument list that nests too deeply drops the whole request, since the frame writer
        // would otherwise send that call without its values.
        if (!writable) {
            LogMessage(m_log, 3) << "Arguments nest deeper than " << ScriptVariant::maxNesting
                                 << " levels; the request to " << m_current->context << " is not sent.";
            m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), m_current), m_pending.end());
            m_current.reset();
            return false;
        }
        if (!isConnected()) {
            // Never sent, so never answered: it would only wait forever.
            m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), m_current), m_pending.end());
            m_current.reset();
            return false;
        }
        // Id, flag and time are set under the lock before the frame is queued, so even a reply
        // that arrives at once finds its request.
        m_current->callId = m_nextCallId++;
        m_current->sent = true;
        m_current->sentAt = TimeStamp::now();
        frame = new RpcFrame;
        frame->callId = m_current->callId;
        frame->context = m_current->context;
        frame->setCancelFlag(m_current->givenUp);
        for (const PendingCall &call : m_current->calls) {
            RpcCall c;
            c.method = call.method;
            c.values = call.arguments;
            frame->calls.push_back(std::move(c));
        }
        m_current.reset();
    }
    return m_handler->queueFrame(frame, false, true);
}

bool RpcServiceClient::isConnected() const
{
    return m_handler && m_handler->isActive();
}

void RpcServiceClient::closeChannel()
{
    if (m_handler)
        m_handler->closeChannel();
}

uint64_t RpcServiceClient::nextCallId() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_nextCallId;
}

size_t RpcServiceClient::pendingCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_pending.size();
}

template <class Due>
void RpcServiceClient::answerEmpty(Due due)
{
    // Filled under the lock and worked off without it. The shared pointers keep requests and
    // callbacks alive even if a callback destroys the client, and the final loop touches no
    // member.
    std::vector<Request> answered;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if ((*it)->sent && due(**it)) {
                (*it)->givenUp->store(true);
                answered.push_back(*it);
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const Request &request : answered) {
        for (PendingCall &call : request->calls) {
            std::vector<ScriptVariant> none;
            if (call.callback)
                call.callback(none);
        }
    }
}

bool RpcServiceClient::calling(RpcFrame &reply)
{
    Request request;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // Matched by id, so replies may come in any order; a second reply with the same id finds
        // nothing and is dropped.
        auto it = std::find_if(m_pending.begin(), m_pending.end(), [&](const Request &r) {
            return r->sent && r->callId == reply.callId;
        });
        if (it == m_pending.end())
            return false;
        request = *it;
        m_pending.erase(it);
    }
    // Checked and logged first, called back last: a callback may destroy
    // this client, so nothing of it is touched after the first one.
    std::vector<std::pair<ResultCallback *, std::vector<ScriptVariant> *>> answers;
    // Calls and answers pair up by position. An entry with an error status or a differing name is
    // logged and its callback is not run.
    const size_t n = std::min(request->calls.size(), reply.calls.size());
    for (size_t i = 0; i < n; ++i) {
        PendingCall &call = request->calls[i];
        RpcCall &answer = reply.calls[i];
        if (answer.status == RpcCall::NoSuchContext) {
            LogMessage(m_log, 3) << "Unexistent context:" << reply.context << " in call " << call.method;
        } else if (answer.status == RpcCall::NoSuchMethod) {
            LogMessage(m_log, 3) << "Unexistent method:" << reply.context << "." << call.method << "().";
        } else if (call.method != answer.method) {
            LogMessage(m_log, 3) << "Method order differs in result sended:" << call.method << ", rercieved:"
                                 << answer.method;
        } else {
            KORVEX_LOG(m_log, 7) << "RpcServiceClient::calling " << reply.context << "." << call.method;
            // The callback pointer stays valid because the local request keeps its calls alive
            // after their removal from m_pending.
            if (call.callback)
                answers.emplace_back(&call.callback, &answer.values);
        }
    }
    for (auto &answer : answers)
        (*answer.first)(*answer.second);
    return false;
}
