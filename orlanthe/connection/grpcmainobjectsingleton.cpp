#include "orlanthe/connection/grpcmainobjectsingleton.h"

#include "orlanthe/connection/connectorlog.h"
#include "orlanthe/protocol/tagvalueconversions.h"
#include "tagcommon/cmutexlockrw.h"

#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <iostream>

namespace Korvex {

namespace proto = ::korvex::scadaserver::proto;
using Vuskelt::CMutexLockRW;

// What one worker thread and the code that ends it share. Each thread gets
// its own, so a thread that outlives its join never sees the flags of the
// next connection.
struct ThreadToken
{
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable cv;
    bool finished = false;
    // The contexts of the running calls (the stream's, and a write a tags
    // slot makes inside it), published under `mutex` so that a cancel never
    // reaches a context the thread has already let go.
    std::vector<grpc::ClientContext *> calls;

    // Also cancels the calls in flight: a server that holds one open would
    // otherwise keep the thread until the call's deadline.
    void requestStop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
            for (grpc::ClientContext *call : calls)
                call->TryCancel();
        }
        cv.notify_all();
    }
    // False when a stop request cut the sleep short.
    bool sleepFor(std::chrono::milliseconds d)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return !cv.wait_for(lock, d, [&] { return stop.load(); });
    }
    void markFinished()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        cv.notify_all();
    }
    bool waitFinished(std::chrono::milliseconds d)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, d, [&] { return finished; });
    }

    // Publishes a call's context on the token (none: nothing to do) and
    // takes it back before the context goes, on every way out, exceptions
    // included. Refused, with nothing published, once a stop was asked for.
    class Published
    {
    public:
        Published(ThreadToken *token, grpc::ClientContext &context) : context_(context)
        {
            if (!token)
                return;
            std::lock_guard<std::mutex> lock(token->mutex);
            refused_ = token->stop;
            if (!refused_) {
                token->calls.push_back(&context);
                token_ = token;
            }
        }
        ~Published()
        {
            if (!token_)
                return;
            std::lock_guard<std::mutex> lock(token_->mutex);
            token_->calls.erase(std::find(token_->calls.begin(), token_->calls.end(), &context_));
        }
        Published(const Published &) = delete;
        Published &operator=(const Published &) = delete;
        bool refused() const { return refused_; }

    private:
        ThreadToken *token_ = nullptr;
        grpc::ClientContext &context_;
        bool refused_ = false;
    };
};

struct GrpcMainObjectSingleton::ControlToken : ThreadToken
{
};

struct GrpcMainObjectSingleton::StreamToken : ThreadToken
{
    // The thread's own copy: a disconnect that drops the singleton's
    // channel cannot free it under a running call.
    std::shared_ptr<grpc::Channel> channel;
    std::chrono::milliseconds resubscribeDelay{500};
};

namespace {

std::string statusText(const grpc::Status &status)
{
    return "grpc code " + std::to_string(int(status.error_code())) + " (" + status.error_message() + ")";
}

template <typename Duration> std::chrono::system_clock::time_point after(Duration d)
{
    return std::chrono::system_clock::now() + d;
}

// The token of the stream thread that this thread is, if it is one.
thread_local ThreadToken *streamThreadToken = nullptr;

// One unary call of a worker thread, published on its token while it runs
// so that stopping the thread cancels it.
template <typename Call> grpc::Status publishedCall(ThreadToken &token, std::chrono::milliseconds deadline, Call call)
{
    grpc::ClientContext context;
    context.set_deadline(after(deadline));
    const ThreadToken::Published published(&token, context);
    if (published.refused())
        return grpc::Status(grpc::StatusCode::CANCELLED, "stopping");
    return call(context);
}

} // namespace

GrpcMainObjectSingleton &GrpcMainObjectSingleton::getInstance()
{
    static GrpcMainObjectSingleton instance;
    return instance;
}

GrpcMainObjectSingleton::GrpcMainObjectSingleton() : cursor_(addresses_.end()) {}

GrpcMainObjectSingleton::~GrpcMainObjectSingleton()
{
    Stop();
}

void GrpcMainObjectSingleton::AddIPToConnectionList(const std::string &address)
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    addresses_.insert(address);
    if (cursor_ == addresses_.end())
        cursor_ = addresses_.begin();
    writeConnectorLog("IP added to connection list: " + address + " (total " + std::to_string(addresses_.size()) + ")");
}

void GrpcMainObjectSingleton::ClearIPToConnectionList()
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    addresses_.clear();
    cursor_ = addresses_.end();
}

void GrpcMainObjectSingleton::ConnectToMasterOnly(bool masterOnly)
{
    masterOnly_ = masterOnly;
}

void GrpcMainObjectSingleton::SetPort(std::int32_t port)
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    port_ = port;
}

void GrpcMainObjectSingleton::AddRef()
{
    std::lock_guard<std::mutex> lifecycle(lifecycle_);
    CMutexLockRW lock(mutex_);
    lock.lock();
    ++userCount_;
}

void GrpcMainObjectSingleton::RemoveRef()
{
    std::lock_guard<std::mutex> lifecycle(lifecycle_);
    // The last user leaving stops the connection: as in Stop, the call in
    // flight is cancelled before the lock is awaited.
    if (userCount_ <= 1)
        cancelControlCalls();
    CMutexLockRW lock(mutex_);
    lock.lock();
    if (--userCount_ <= 0) {
        userCount_ = 0;
        if (started_)
            stopHeld(lock);
    }
}

void GrpcMainObjectSingleton::Start(const ConnectFunction &onConnect, const DisconnectFunction &onDisconnect,
                                    boost::signals2::connection &connectConnection,
                                    boost::signals2::connection &disconnectConnection)
{
    std::lock_guard<std::mutex> lifecycle(lifecycle_);
    CMutexLockRW lock(mutex_);
    lock.lock();
    // An empty function would throw from inside every later signal.
    connectConnection = onConnect ? connectSignal_.connect(onConnect) : boost::signals2::connection();
    disconnectConnection = onDisconnect ? disconnectSignal_.connect(onDisconnect) : boost::signals2::connection();
    if (!started_) {
        started_ = true;
        cursor_ = addresses_.begin();
        std::string list;
        for (const std::string &a : addresses_)
            list += (list.empty() ? "" : ", ") + a;
        writeConnectorLog("Start: port " + std::to_string(port_) + ", masterOnly=" + (masterOnly_ ? "yes" : "no") +
                          ", IPs [" + (list.empty() ? "<EMPTY - nothing to connect to>" : list) + "]");
        auto token = std::make_shared<ControlToken>();
        controlToken_ = token;
        controlThread_ = std::thread([this, token] { controlCycle(token); });
    } else if (state_ == 1 && onConnect) {
        if (!onConnect(currentAddress_))
            disconnectHeld("connection error", lock);
    }
}

void GrpcMainObjectSingleton::Stop()
{
    std::lock_guard<std::mutex> lifecycle(lifecycle_);
    cancelControlCalls();
    CMutexLockRW lock(mutex_);
    lock.lock();
    stopHeld(lock);
}

void GrpcMainObjectSingleton::cancelControlCalls()
{
    // Without the lock: a cycle holds it across its calls, so only the
    // cancel lets it go before the call's deadline.
    if (controlToken_)
        controlToken_->requestStop();
}

void GrpcMainObjectSingleton::stopHeld(CMutexLockRW &lock)
{
    started_ = false;
    std::thread control = std::move(controlThread_);
    std::shared_ptr<ControlToken> token = std::move(controlToken_);
    if (token)
        token->requestStop();
    if (control.joinable()) {
        const auto wait = timings_.controlJoin;
        // Waiting with the lock would keep a cycle that waits for it from
        // ever seeing the request.
        lock.unlock();
        if (control.get_id() == std::this_thread::get_id()) {
            control.detach();
        } else if (token->waitFinished(wait)) {
            control.join();
        } else {
            std::cerr << "GrpcMainObjectSingleton::Stop: control thread did not exit in 20s" << std::endl;
            control.detach();
            ++abandonedThreads_;
        }
        lock.lock();
    }
    disconnectHeld("connection error", lock);
}

boost::signals2::connection GrpcMainObjectSingleton::SubscribeOnConnect(const ConnectFunction &slot)
{
    return connectSignal_.connect(slot);
}

boost::signals2::connection GrpcMainObjectSingleton::SubscribeOnDisconnect(const DisconnectFunction &slot)
{
    return disconnectSignal_.connect(slot);
}

boost::signals2::connection GrpcMainObjectSingleton::SubscribeOnTags(const TagsFunction &slot)
{
    return tagsSignal_.connect(slot);
}

bool GrpcMainObjectSingleton::SetTags(const std::vector<TTag> &tags, std::string &error)
{
    error.clear();
    if (tags.empty())
        return true;
    std::shared_ptr<grpc::Channel> channel;
    std::string address;
    std::chrono::milliseconds deadline;
    {
        CMutexLockRW lock(mutex_);
        lock.lock();
        if (state_ != 1 || !channel_) {
            error = "not connected to Korvex";
            writeConnectorLog("SetTags FAILED: " + error);
            return false;
        }
        channel = channel_;
        address = currentAddress_;
        deadline = timings_.setTagsDeadline;
    }
    proto::SetTagsRequest request;
    std::string list;
    for (const TTag &tag : tags) {
        proto::TagValue *value = request.add_tags();
        tTagToTagValue(tag, *value);
        list += (list.empty() ? "" : ",") + std::to_string(tag.uid) + "=" + value->value();
    }
    const std::string head = "SetTags [" + list + "] to " + address;
    auto stub = proto::TagSyncService::NewStub(channel);
    grpc::ClientContext context;
    context.set_deadline(after(deadline));
    // A write from a tags slot ends with its stream: a server that holds it
    // cannot keep a disconnect waiting for the stream thread.
    const ThreadToken::Published published(streamThreadToken, context);
    proto::SetTagsResponse response;
    const grpc::Status status = published.refused() ? grpc::Status(grpc::StatusCode::CANCELLED, "stream ended")
                                                    : stub->SetTags(&context, request, &response);
    if (!status.ok()) {
        error = statusText(status);
        writeConnectorLog(head + " FAILED: " + error);
        return false;
    }
    if (response.success()) {
        writeConnectorLog(head + " OK");
        return true;
    }
    error = response.error_message();
    if (response.failed_unique_ids_size() > 0) {
        std::string ids;
        for (std::int32_t id : response.failed_unique_ids())
            ids += (ids.empty() ? "" : ",") + std::to_string(id);
        error += " (failed unique: " + ids + ")";
    }
    writeConnectorLog(head + " FAILED: " + error);
    return false;
}

void GrpcMainObjectSingleton::disconnect(const std::string &reason)
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    disconnectHeld(reason, lock);
}

void GrpcMainObjectSingleton::disconnectHeld(const std::string &reason, CMutexLockRW &lock)
{
    if (state_ != 0) {
        writeConnectorLog("disconnected from " + currentAddress_ + ": " + reason);
        disconnectSignal_(currentAddress_, reason);
    }
    std::thread stream = std::move(streamThread_);
    std::shared_ptr<StreamToken> token = std::move(streamToken_);
    if (token)
        token->requestStop();
    tagStub_.reset();
    managerStub_.reset();
    channel_.reset();
    state_ = 0;
    if (stream.joinable()) {
        const auto wait = timings_.streamJoin;
        // The stream thread may be in a tags slot that writes tags, which
        // needs the lock: wait without it.
        lock.unlock();
        // The stream thread ending its own connection (from a tags slot)
        // lets itself go: it leaves as soon as the slot returns.
        const bool itself = stream.get_id() == std::this_thread::get_id();
        const bool ended = !itself && token->waitFinished(wait);
        if (ended)
            stream.join();
        else
            stream.detach(); // it leaves on its own once its call has ended
        lock.lock();
        if (!ended && !itself)
            ++abandonedThreads_;
    }
}

void GrpcMainObjectSingleton::setTimings(const Timings &timings)
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    timings_ = timings;
}

void GrpcMainObjectSingleton::runControlCycleOnce()
{
    ControlToken token;
    try {
        cycleBody(token);
    } catch (...) {
    }
}

bool GrpcMainObjectSingleton::IsConnected() const
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    return state_ == 1;
}

std::string GrpcMainObjectSingleton::GetCurrentIP() const
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    return currentAddress_;
}

std::string GrpcMainObjectSingleton::nextAddress() const
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    return cursor_ == addresses_.end() ? std::string() : *cursor_;
}

std::int32_t GrpcMainObjectSingleton::userCount() const
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    return userCount_;
}

int GrpcMainObjectSingleton::abandonedThreads() const
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    return abandonedThreads_;
}

bool GrpcMainObjectSingleton::isStarted() const
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    return started_;
}

void GrpcMainObjectSingleton::controlCycle(std::shared_ptr<ControlToken> token)
{
    while (!token->stop) {
        bool goOn = true;
        const char *failure = nullptr;
        std::string what;
        try {
            goOn = cycleBody(*token);
        } catch (const std::exception &e) {
            failure = "exception: ";
            what = e.what();
        } catch (...) {
            failure = "unknown exception";
        }
        if (failure) {
            std::cerr << "GrpcMainObjectSingleton::controlCycle " << failure << what << std::endl;
            try {
                CMutexLockRW lock(mutex_);
                lock.lock();
                if (!token->stop)
                    disconnectHeld("internal error", lock);
            } catch (...) {
            }
        }
        if (!goOn)
            break;
        std::chrono::milliseconds cycle;
        {
            CMutexLockRW lock(mutex_);
            lock.lock();
            cycle = timings_.cycle;
        }
        if (!token->sleepFor(cycle))
            break;
    }
    token->markFinished();
}

bool GrpcMainObjectSingleton::cycleBody(ControlToken &token)
{
    CMutexLockRW lock(mutex_);
    lock.lock();
    // A Stop that came while this cycle waited for the lock: no new connect.
    if (token.stop)
        return false;
    if (state_ == 0 && cursor_ != addresses_.end()) {
        const std::string address = *cursor_;
        bool connected = Connect(address, token);
        if (connected) {
            state_ = 1;
            startStreamThread();
            connected = connectSignal_(currentAddress_);
        }
        if (!connected)
            disconnectHeld("connect failed or not master", lock);
    } else if (state_ == 1 && !checkAlive(token) && !token.stop) {
        // A check that a stop cancelled is not a lost connection: the stop
        // ending the connection gives the reason.
        disconnectHeld("connection lost or redundance status changed", lock);
    }
    // Stopped: whoever stops ends the connection once this thread is gone.
    // Ending it here would wait for the stream thread, which may be the
    // stopper (a tags slot letting go of the last user) waiting for us.
    return !token.stop;
}

grpc::Status GrpcMainObjectSingleton::callGetVersion(proto::GetVersionResponse &reply, ControlToken &token)
{
    return publishedCall(token, timings_.callDeadline, [&](grpc::ClientContext &context) {
        return managerStub_->GetVersion(&context, proto::GetVersionRequest(), &reply);
    });
}

grpc::Status GrpcMainObjectSingleton::callGetRedundance(proto::RedundanceStatusReply &reply, ControlToken &token)
{
    return publishedCall(token, timings_.callDeadline, [&](grpc::ClientContext &context) {
        return tagStub_->GetRedundanceStatus(&context, proto::RedundanceStatusRequest(), &reply);
    });
}

bool GrpcMainObjectSingleton::Connect(const std::string &address, ControlToken &token)
{
    if (cursor_ != addresses_.end())
        ++cursor_;
    if (cursor_ == addresses_.end())
        cursor_ = addresses_.begin();
    currentAddress_ = address;
    const std::string target = address + ":" + std::to_string(port_);
    channel_ = grpc::CreateChannel(target, grpc::InsecureChannelCredentials());
    tagStub_ = proto::TagSyncService::NewStub(channel_);
    managerStub_ = proto::KorvexManagerService::NewStub(channel_);

    proto::GetVersionResponse version;
    grpc::Status status = callGetVersion(version, token);
    if (!status.ok()) {
        writeConnectorLog("connect attempt " + target + " FAILED: GetVersion " + statusText(status));
        return false;
    }
    versionText_ = version.version();
    if (!version.build_date().empty() && version.build_date() != version.version())
        versionText_ += " (" + version.build_date() + ")";
    const bool masterOnly = masterOnly_;
    if (masterOnly) {
        proto::RedundanceStatusReply redundance;
        status = callGetRedundance(redundance, token);
        if (!status.ok()) {
            writeConnectorLog("connect attempt " + target + " FAILED: GetRedundanceStatus " + statusText(status));
            return false;
        }
        if (!redundance.is_master()) {
            writeConnectorLog("connect attempt " + target + " SKIPPED: server is not master (Korvex " + versionText_ +
                              ")");
            return false;
        }
    }
    writeConnectorLog("connected to " + target + " (Korvex " + versionText_ + (masterOnly ? ", master" : "") + ")");
    return true;
}

bool GrpcMainObjectSingleton::checkAlive(ControlToken &token)
{
    if (!managerStub_)
        return false;
    proto::GetVersionResponse version;
    if (!callGetVersion(version, token).ok())
        return false;
    if (masterOnly_) {
        proto::RedundanceStatusReply redundance;
        if (!callGetRedundance(redundance, token).ok() || !redundance.is_master())
            return false;
    }
    return true;
}

void GrpcMainObjectSingleton::startStreamThread()
{
    if (!tagStub_)
        return;
    if (streamToken_) { // never left behind by a disconnect; kept safe all the same
        streamToken_->requestStop();
        if (streamThread_.joinable())
            streamThread_.detach();
    }
    auto token = std::make_shared<StreamToken>();
    token->channel = channel_;
    token->resubscribeDelay = timings_.resubscribeDelay;
    streamToken_ = token;
    streamThread_ = std::thread([this, token] { streamWorkerLoop(token); });
}

void GrpcMainObjectSingleton::streamWorkerLoop(std::shared_ptr<StreamToken> token)
{
    streamThreadToken = token.get();
    auto stub = proto::TagSyncService::NewStub(token->channel);
    while (!token->stop) {
        const char *failure = nullptr;
        std::string what;
        try {
            grpc::ClientContext context;
            const ThreadToken::Published published(token.get(), context);
            if (published.refused())
                break;
            proto::SubscribeTagsRequest request;
            request.set_send_initial_values(true);
            request.set_update_interval_ms(100);
            std::unique_ptr<grpc::ClientReader<proto::TagsUpdate>> reader = stub->SubscribeTags(&context, request);
            proto::TagsUpdate update;
            std::vector<TTag> batch;
            while (!token->stop && reader->Read(&update)) {
                batch.clear();
                batch.reserve(std::size_t(update.tags_size()));
                for (const proto::TagValue &value : update.tags()) {
                    batch.emplace_back();
                    tagValueToTTag(value, batch.back());
                }
                if (batch.empty())
                    continue;
                // A throwing slot ends this stream like any other end: the
                // loop subscribes again instead of going quiet for good.
                try {
                    tagsSignal_(batch);
                } catch (const std::exception &e) {
                    failure = "exception: ";
                    what = e.what();
                    break;
                } catch (...) {
                    failure = "unknown exception";
                    break;
                }
            }
            // However the reads ended (the server ended the stream, a
            // message did not parse, stop, a throwing slot), the call is
            // cancelled: Finish would otherwise wait for a server that may
            // hold the call open for good. It stays published until Finish
            // returned, so that a disconnect can cancel it as well.
            context.TryCancel();
            reader->Finish();
        } catch (const std::exception &e) {
            failure = "exception: ";
            what = e.what();
        } catch (...) {
            failure = "unknown exception";
        }
        if (failure)
            std::cerr << "GrpcMainObjectSingleton::streamWorkerLoop " << failure << what << std::endl;
        if (token->stop || !token->sleepFor(token->resubscribeDelay))
            break;
    }
    streamThreadToken = nullptr;
    token->markFinished();
}

} // namespace Korvex
