/*
 * Runs a gRPC server inside the test process and answers its calls from fields the test sets.
 * Handlers run on gRPC's threads while setters and readers run on the test's, so both sides meet
 * under one mutex, with a condition variable and a generation count to announce changes. A unary
 * handler notes its arrival, waits while its hold flag is set, then answers from the settings as
 * they stand. The stream handler takes queued updates until it is told to end, is cancelled or the
 * server stops.
 */
#include "orlanthe/tests/testtagserver.h"

#include <google/protobuf/unknown_field_set.h>
#include <grpc/grpc.h>

namespace proto = korvex::scadaserver::proto;

namespace {

// How often an idle stream looks whether its caller went away; the sync
// API gives no wake-up for that.
constexpr auto kCancelPoll = std::chrono::milliseconds(20);

} // namespace

class TestTagServer::ManagerService final : public proto::KorvexManagerService::Service
{
public:
    explicit ManagerService(TestTagServer &owner) : owner_(owner) {}

    grpc::Status GetVersion(grpc::ServerContext *context, const proto::GetVersionRequest *,
                            proto::GetVersionResponse *reply) override
    {
        std::unique_lock<std::mutex> lock(owner_.mutex_);
        ++owner_.versionCalls_;
        owner_.changed();
        // The settings below are read after the wait, so changes made while a call is held show in
        // its answer. A cancelled caller also gets true here, and its reply goes nowhere.
        if (!owner_.waitWhileHeld(lock, context, &owner_.versionHeld_))
            return grpc::Status(grpc::StatusCode::UNAVAILABLE, "server stopping");
        if (owner_.versionFails_)
            return grpc::Status(grpc::StatusCode::UNAVAILABLE, "version switched off");
        reply->set_version(owner_.version_);
        reply->set_build_date(owner_.buildDate_);
        return grpc::Status::OK;
    }

private:
    TestTagServer &owner_;
};

class TestTagServer::TagSyncService final : public proto::TagSyncService::Service
{
public:
    explicit TagSyncService(TestTagServer &owner) : owner_(owner) {}

    grpc::Status GetRedundanceStatus(grpc::ServerContext *context, const proto::RedundanceStatusRequest *,
                                     proto::RedundanceStatusReply *reply) override
    {
        std::unique_lock<std::mutex> lock(owner_.mutex_);
        ++owner_.redundanceCalls_;
        owner_.changed();
        if (!owner_.waitWhileHeld(lock, context, &owner_.redundanceHeld_))
            return grpc::Status(grpc::StatusCode::UNAVAILABLE, "server stopping");
        reply->set_is_master(owner_.master_);
        return grpc::Status::OK;
    }

    grpc::Status SetTags(grpc::ServerContext *context, const proto::SetTagsRequest *request,
                         proto::SetTagsResponse *reply) override
    {
        std::unique_lock<std::mutex> lock(owner_.mutex_);
        owner_.setTagsRequests_.push_back(*request);
        // Raised for each call, but with the latch open the mutex stays locked until the count
        // drops again, so readers see only calls that really wait.
        ++owner_.setTagsWaiting_;
        owner_.changed();
        const bool served = owner_.waitWhileHeld(lock, context, &owner_.setTagsLatchClosed_);
        --owner_.setTagsWaiting_;
        owner_.changed();
        if (!served)
            return grpc::Status(grpc::StatusCode::UNAVAILABLE, "server stopping");
        if (!owner_.setTagsStatus_.ok())
            return owner_.setTagsStatus_;
        if (owner_.setTagsReply_)
            *reply = *owner_.setTagsReply_;
        else
            reply->set_success(true);
        return grpc::Status::OK;
    }

    grpc::Status SubscribeTags(grpc::ServerContext *context, const proto::SubscribeTagsRequest *request,
                               grpc::ServerWriter<proto::TagsUpdate> *writer) override
    {
        std::unique_lock<std::mutex> lock(owner_.mutex_);
        owner_.subscribeRequests_.push_back(*request);
        ++owner_.subscribeCalls_;
        ++owner_.openStreams_;
        owner_.changed();
        grpc::Status result;
        bool holding = false; // after an update no client can parse
        for (;;) {
            // Ends on news or after 20 ms, when a cancel is looked for. Queued updates must not
            // count while holding: the predicate would be true at once, the mutex would never be
            // released, and the loop would spin with the setters locked out.
            owner_.cv_.wait_for(lock, kCancelPoll, [&] {
                return (!holding && (!owner_.updates_.empty() || owner_.endPending_)) || owner_.stopping_;
            });
            if (owner_.stopping_) {
                result = grpc::Status(grpc::StatusCode::UNAVAILABLE, "server stopping");
                break;
            }
            if (context->IsCancelled()) {
                result = grpc::Status::CANCELLED;
                break;
            }
            if (holding)
                continue;
            if (!owner_.updates_.empty()) {
                // The update leaves the queue before the mutex is released for Write, which can
                // block on a slow caller. Each update therefore goes to one stream only, and one
                // whose write fails is not put back.
                QueuedUpdate queued = std::move(owner_.updates_.front());
                owner_.updates_.pop_front();
                lock.unlock();
                const bool written = writer->Write(queued.update);
                lock.lock();
                if (!written) {
                    result = grpc::Status::CANCELLED;
                    break;
                }
                // Counted after Write returns, so a client may have read the update before the
                // count shows it.
                ++owner_.updatesWritten_;
                holding = queued.holdAfter;
                owner_.changed();
                continue;
            }
            if (owner_.endPending_) {
                // Cleared so that one endStream() ends one stream and the next stays open.
                owner_.endPending_ = false;
                result = owner_.endStatus_;
                break;
            }
        }
        --owner_.openStreams_;
        owner_.changed();
        return result;
    }

private:
    TestTagServer &owner_;
};

TestTagServer::TestTagServer()
    : manager_(std::make_unique<ManagerService>(*this)), tagSync_(std::make_unique<TagSyncService>(*this))
{
}

TestTagServer::~TestTagServer()
{
    // Handlers use this object's mutex and fields, so they must finish before the members are
    // destroyed.
    stop();
}

int TestTagServer::start(const std::string &host, int port)
{
    // A running server is given up even if the new address then fails: running() is false
    // afterwards, while host() and port() still give the last address that worked.
    stop();
    int bound = 0;
    grpc::ServerBuilder builder;
    // Without this a second listener on a taken port would share it quietly.
    builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
    builder.AddListeningPort(host + ":" + std::to_string(port), grpc::InsecureServerCredentials(), &bound);
    builder.RegisterService(manager_.get());
    builder.RegisterService(tagSync_.get());
    std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
    if (!server || bound == 0)
        return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    server_ = std::move(server);
    host_ = host;
    port_ = bound;
    changed();
    return bound;
}

void TestTagServer::stop()
{
    std::unique_ptr<grpc::Server> server;
    {
        // Taking server_ out under the mutex lets one caller alone do the shutdown. The mutex is
        // then free during Shutdown() and Wait(), and handlers need it to see stopping_ and leave.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!server_)
            return;
        server = std::move(server_);
        stopping_ = true;
        changed();
    }
    // Held calls and streams see stopping_ and return, so this does not
    // wait on them.
    server->Shutdown();
    server->Wait();
    std::lock_guard<std::mutex> lock(mutex_);
    // Lowered only after Wait(), when no handler is left. Earlier, a held call could miss it and
    // go on waiting, and the shutdown with it.
    stopping_ = false;
    changed();
}

bool TestTagServer::running() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return server_ != nullptr;
}

int TestTagServer::port() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return port_;
}

std::string TestTagServer::host() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return host_;
}

std::string TestTagServer::target() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return host_ + ":" + std::to_string(port_);
}

void TestTagServer::setVersion(const std::string &version, const std::string &buildDate)
{
    std::lock_guard<std::mutex> lock(mutex_);
    version_ = version;
    buildDate_ = buildDate;
}

void TestTagServer::setVersionFails(bool fails)
{
    std::lock_guard<std::mutex> lock(mutex_);
    versionFails_ = fails;
}

void TestTagServer::setVersionHeld(bool held)
{
    std::lock_guard<std::mutex> lock(mutex_);
    versionHeld_ = held;
    changed();
}

int TestTagServer::versionCalls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return versionCalls_;
}

void TestTagServer::setMaster(bool master)
{
    std::lock_guard<std::mutex> lock(mutex_);
    master_ = master;
}

void TestTagServer::setRedundanceHeld(bool held)
{
    std::lock_guard<std::mutex> lock(mutex_);
    redundanceHeld_ = held;
    changed();
}

int TestTagServer::redundanceCalls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return redundanceCalls_;
}

void TestTagServer::pushUpdate(const proto::TagsUpdate &update)
{
    std::lock_guard<std::mutex> lock(mutex_);
    updates_.push_back({update, false});
    changed();
}

void TestTagServer::pushInvalidUtf8Update()
{
    // The tag goes out as raw bytes, past the checks the message classes
    // make when they write: unique 1, then a value of a lead byte that no
    // continuation byte follows.
    proto::TagsUpdate update;
    // Stored as an unknown field under the number of tags, the bytes are written out unchanged,
    // and the receiver takes them for an ordinary entry of tags.
    update.GetReflection()->MutableUnknownFields(&update)->AddLengthDelimited(
        proto::TagsUpdate::kTagsFieldNumber, std::string("\x08\x01\x1A\x02\xC3\x28", 6));
    std::lock_guard<std::mutex> lock(mutex_);
    updates_.push_back({update, true});
    changed();
}

void TestTagServer::endStream(const grpc::Status &status)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A flag, not a queue: two calls before a stream runs dry end one stream, with the later
    // status.
    endPending_ = true;
    endStatus_ = status;
    changed();
}

int TestTagServer::subscribeCalls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return subscribeCalls_;
}

int TestTagServer::openStreams() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return openStreams_;
}

std::uint64_t TestTagServer::updatesWritten() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return updatesWritten_;
}

std::vector<proto::SubscribeTagsRequest> TestTagServer::subscribeRequests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return subscribeRequests_;
}

void TestTagServer::setSetTagsReply(const proto::SetTagsResponse &reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    setTagsReply_ = std::make_unique<proto::SetTagsResponse>(reply);
}

void TestTagServer::setSetTagsStatus(const grpc::Status &status)
{
    std::lock_guard<std::mutex> lock(mutex_);
    setTagsStatus_ = status;
}

void TestTagServer::setSetTagsLatchClosed(bool closed)
{
    std::lock_guard<std::mutex> lock(mutex_);
    setTagsLatchClosed_ = closed;
    changed();
}

int TestTagServer::setTagsWaiting() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return setTagsWaiting_;
}

std::vector<proto::SetTagsRequest> TestTagServer::setTagsRequests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return setTagsRequests_;
}

int TestTagServer::callsHeld() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return callsHeld_;
}

// The generation is read before the condition runs, so a change in between is not lost. Say seen
// is 5 and the condition fails; a call arriving now makes it 6, the wait returns at once and the
// condition runs again. It runs without the mutex, since the readers it may call lock that
// themselves.
bool TestTagServer::waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::uint64_t seen;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            seen = generation_;
        }
        if (condition())
            return true;
        std::unique_lock<std::mutex> lock(mutex_);
        if (!cv_.wait_until(lock, deadline, [&] { return generation_ != seen; }))
            return false;
    }
}

// Held calls, streams and waitUntil() share one condition variable, so notify_one could wake a
// waiter with no use for the news.
void TestTagServer::changed()
{
    ++generation_;
    cv_.notify_all();
}

// Expects the mutex locked and returns with it locked, releasing it only inside the wait. The flag
// comes as a pointer so that it is read afresh after each wake-up. A caller that gave up yields
// true, just as a cleared flag does; only a stop yields false.
bool TestTagServer::waitWhileHeld(std::unique_lock<std::mutex> &lock, grpc::ServerContext *context, const bool *held)
{
    // Until the caller's deadline has cancelled the call: an answer sent at
    // the deadline itself could still beat the caller's own timer.
    if (*held && !stopping_ && !context->IsCancelled()) {
        ++callsHeld_;
        changed();
        while (*held && !stopping_ && !context->IsCancelled())
            cv_.wait_for(lock, kCancelPoll);
        --callsHeld_;
        changed();
    }
    return !stopping_;
}

int startOnSharedPort(TestTagServer &first, TestTagServer &second)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int port = first.start("127.0.0.1");
        if (port == 0)
            return 0;
        if (second.start("127.0.0.2", port) == port)
            return port;
        // Frees the port for the next round, and leaves first stopped if this was the last.
        first.stop();
    }
    return 0;
}
