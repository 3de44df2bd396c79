#pragma once

#include "orlanthe/proto/Korvex.grpc.pb.h"

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The server side of both services for the connector's tests: a real gRPC
// server on a loopback address whose answers the test sets and whose calls
// it can inspect. GetVersion, GetRedundanceStatus, SubscribeTags and SetTags
// are served; every other method answers UNIMPLEMENTED.
//
// Setters and readers may be called from any thread while calls run. A
// call held by one of the hold switches is answered once the switch is
// cleared; once its caller has given up (deadline passed) it ends unanswered,
// and a stopping server ends it too. No test waits on a clock of its own.
class TestTagServer
{
public:
    TestTagServer();
    ~TestTagServer();
    TestTagServer(const TestTagServer &) = delete;
    TestTagServer &operator=(const TestTagServer &) = delete;

    // Listens on host:port (port 0: any free port) and returns the port, or
    // 0 when it cannot listen there. Settings and counters survive a
    // stop and a later start.
    int start(const std::string &host, int port = 0);
    // Ends every open call (held calls and streams first), then shuts down.
    void stop();
    bool running() const;
    int port() const;
    std::string host() const;
    std::string target() const; // "host:port"

    // --- GetVersion --------------------------------------------------------
    void setVersion(const std::string &version, const std::string &buildDate);
    // Calls fail with UNAVAILABLE while set.
    void setVersionFails(bool fails);
    // While set, calls are held until the switch clears or the caller's
    // deadline has cancelled them.
    void setVersionHeld(bool held);
    int versionCalls() const;

    // --- GetRedundanceStatus ----------------------------------------------
    void setMaster(bool master);
    void setRedundanceHeld(bool held);
    int redundanceCalls() const;

    // --- SubscribeTags -----------------------------------------------------
    // Queued updates go out in order on the open stream (or the next one).
    void pushUpdate(const korvex::scadaserver::proto::TagsUpdate &update);
    // Queues, in order with the others, an update whose one tag has a text
    // value that is not UTF-8, which no client can parse. The stream that
    // writes it then holds its call open, writing nothing more and never
    // ending it, until its caller cancels or the server stops.
    void pushInvalidUtf8Update();
    // The next stream to run dry of queued updates ends with `status`.
    void endStream(const grpc::Status &status = grpc::Status::OK);
    int subscribeCalls() const;
    int openStreams() const;
    std::uint64_t updatesWritten() const;
    std::vector<korvex::scadaserver::proto::SubscribeTagsRequest> subscribeRequests() const;

    // --- SetTags -----------------------------------------------------------
    // The answer of later calls (success true by default).
    void setSetTagsReply(const korvex::scadaserver::proto::SetTagsResponse &reply);
    // A non-OK status makes later calls fail with it instead.
    void setSetTagsStatus(const grpc::Status &status);
    // While the latch is closed calls wait in the server (they are recorded
    // on arrival) until it opens, their caller gives up, or the server stops.
    void setSetTagsLatchClosed(bool closed);
    int setTagsWaiting() const;
    std::vector<korvex::scadaserver::proto::SetTagsRequest> setTagsRequests() const;

    // Calls of any method that a hold switch or the latch keeps waiting now.
    int callsHeld() const;

    // Waits until `condition` holds, re-checking it whenever the server's
    // state changes; false when `limit` passes first. The condition may
    // call the readers above.
    bool waitUntil(const std::function<bool()> &condition,
                   std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

private:
    class ManagerService;
    class TagSyncService;
    friend class ManagerService;
    friend class TagSyncService;

    void changed(); // with mutex_ held
    // Waits while *held stays set and the caller still waits; false when
    // the server is stopping.
    bool waitWhileHeld(std::unique_lock<std::mutex> &lock, grpc::ServerContext *context, const bool *held);

    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::uint64_t generation_ = 0;
    bool stopping_ = false;
    int callsHeld_ = 0;

    std::string version_ = "1.0.0";
    std::string buildDate_ = "2026-01-01 00:00:00";
    bool versionFails_ = false;
    bool versionHeld_ = false;
    int versionCalls_ = 0;

    bool master_ = true;
    bool redundanceHeld_ = false;
    int redundanceCalls_ = 0;

    struct QueuedUpdate
    {
        korvex::scadaserver::proto::TagsUpdate update;
        bool holdAfter = false;
    };
    std::deque<QueuedUpdate> updates_;
    bool endPending_ = false;
    grpc::Status endStatus_;
    int subscribeCalls_ = 0;
    int openStreams_ = 0;
    std::uint64_t updatesWritten_ = 0;
    std::vector<korvex::scadaserver::proto::SubscribeTagsRequest> subscribeRequests_;

    std::unique_ptr<korvex::scadaserver::proto::SetTagsResponse> setTagsReply_;
    grpc::Status setTagsStatus_;
    bool setTagsLatchClosed_ = false;
    int setTagsWaiting_ = 0;
    std::vector<korvex::scadaserver::proto::SetTagsRequest> setTagsRequests_;

    std::unique_ptr<ManagerService> manager_;
    std::unique_ptr<TagSyncService> tagSync_;
    std::unique_ptr<grpc::Server> server_;
    std::string host_;
    int port_ = 0;
};

// Starts `first` on 127.0.0.1 and `second` on 127.0.0.2 with the same port
// (the connector's address list holds hosts, the port is one setting);
// returns the port, or 0 when no port was free on both.
int startOnSharedPort(TestTagServer &first, TestTagServer &second);
