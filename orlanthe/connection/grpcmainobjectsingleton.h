#pragma once

#include "orlanthe/connection/combineresultandgrpc.h"
#include "orlanthe/proto/Korvex.grpc.pb.h"
#include "tagcommon/csharablemutex.h"
#include "tagcommon/ttag.h"

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace grpc {
class Channel;
}

namespace Vuskelt {
class CMutexLockRW;
}

namespace Korvex {

// The process's one client of the tag server. A control thread connects to
// the listed addresses in turn (one port for all), checks the connection
// every cycle (and, in master-only mode, that the server is the redundancy
// master); while connected a stream thread keeps a SubscribeTags stream
// open and raises each non-empty batch on the tags signal. SetTags writes.
//
// Threads: the host's, the control thread, the stream thread. One
// non-recursive lock guards the state; the control thread holds it for a
// whole cycle, remote calls included, and Stop cancels the call in flight
// before it waits for the lock. The connect and disconnect signals
// (and Start's direct connect call) run with the lock held, so their slots
// must not call anything here that takes it. The tags signal runs on the
// stream thread without the lock; its slots may call SetTags.
class GrpcMainObjectSingleton
{
public:
    using ConnectFunction = std::function<bool(const std::string &address)>;
    using DisconnectFunction = std::function<void(const std::string &address, const std::string &reason)>;
    using TagsFunction = std::function<void(const std::vector<TTag> &tags)>;

    // Every time the connection uses; tests shorten them.
    struct Timings
    {
        std::chrono::milliseconds cycle{500};
        std::chrono::milliseconds callDeadline{2000};    // GetVersion, GetRedundanceStatus
        std::chrono::milliseconds setTagsDeadline{5000};
        std::chrono::milliseconds resubscribeDelay{500};
        std::chrono::milliseconds streamJoin{5000};
        std::chrono::milliseconds controlJoin{20000};
    };

    // Built on first use; stopped at process exit.
    static GrpcMainObjectSingleton &getInstance();

    GrpcMainObjectSingleton();
    ~GrpcMainObjectSingleton(); // stops
    GrpcMainObjectSingleton(const GrpcMainObjectSingleton &) = delete;
    GrpcMainObjectSingleton &operator=(const GrpcMainObjectSingleton &) = delete;

    void AddIPToConnectionList(const std::string &address);
    // Empties the list; a live connection stays.
    void ClearIPToConnectionList();
    void ConnectToMasterOnly(bool masterOnly);
    void SetPort(std::int32_t port);
    void AddRef();
    // The last user leaving a started connection stops it.
    void RemoveRef();
    void Start(const ConnectFunction &onConnect, const DisconnectFunction &onDisconnect,
               boost::signals2::connection &connectConnection, boost::signals2::connection &disconnectConnection);
    void Stop();

    boost::signals2::connection SubscribeOnConnect(const ConnectFunction &slot);
    boost::signals2::connection SubscribeOnDisconnect(const DisconnectFunction &slot);
    boost::signals2::connection SubscribeOnTags(const TagsFunction &slot);

    // Writes the tags; false with the reason in `error` when not connected,
    // the call fails or the server refuses. An empty list is true at once.
    // A write made inside a tags slot is cancelled when its stream ends.
    bool SetTags(const std::vector<TTag> &tags, std::string &error);

    // Ends the connection (if any) with `reason`; takes the lock.
    void disconnect(const std::string &reason);

    void setTimings(const Timings &timings);
    // One control cycle body on the calling thread, for tests that drive
    // the connection step by step without Start.
    void runControlCycleOnce();

    bool IsConnected() const;
    std::string GetCurrentIP() const;
    // The address the next connect attempt takes; empty at the list's end.
    std::string nextAddress() const;
    std::int32_t userCount() const;
    bool isStarted() const;
    // Threads let go because they did not end within their join time.
    int abandonedThreads() const;

private:
    struct ControlToken;
    struct StreamToken;

    void controlCycle(std::shared_ptr<ControlToken> token);
    // False when the thread is to end.
    bool cycleBody(ControlToken &token);
    bool Connect(const std::string &address, ControlToken &token);
    bool checkAlive(ControlToken &token);
    void startStreamThread();
    void streamWorkerLoop(std::shared_ptr<StreamToken> token);
    // `lock` holds the lock on entry and on return; it is let go while the
    // stream thread is awaited.
    void disconnectHeld(const std::string &reason, Vuskelt::CMutexLockRW &lock);
    // Asks the control thread to end and cancels its call in flight;
    // `lifecycle_` held, the lock not.
    void cancelControlCalls();
    // Stop's sequence; `lock` held on entry, `lifecycle` held throughout.
    void stopHeld(Vuskelt::CMutexLockRW &lock);
    grpc::Status callGetVersion(korvex::scadaserver::proto::GetVersionResponse &reply, ControlToken &token);
    grpc::Status callGetRedundance(korvex::scadaserver::proto::RedundanceStatusReply &reply, ControlToken &token);

    boost::signals2::signal<bool(const std::string &), combineResultANDGrpc> connectSignal_;
    boost::signals2::signal<void(const std::string &, const std::string &)> disconnectSignal_;
    boost::signals2::signal<void(const std::vector<TTag> &)> tagsSignal_;

    std::shared_ptr<grpc::Channel> channel_;
    std::unique_ptr<korvex::scadaserver::proto::TagSyncService::Stub> tagStub_;
    std::unique_ptr<korvex::scadaserver::proto::KorvexManagerService::Stub> managerStub_;
    std::int32_t port_ = 50051;
    std::atomic<bool> masterOnly_{false};
    std::int32_t userCount_ = 0;
    bool started_ = false;
    int state_ = 0; // 0 disconnected, 1 connected
    std::string currentAddress_;
    std::string versionText_;
    std::set<std::string> addresses_;
    std::set<std::string>::const_iterator cursor_;
    Timings timings_;

    mutable Vuskelt::CSharableMutex mutex_;
    // Serialises Start, Stop, AddRef and RemoveRef, so a Start never
    // launches a control thread while Stop still waits for the previous
    // one. The user count, the started flag and the control token change
    // only with both it and the lock held, so Stop and RemoveRef read them
    // under it alone before they take the lock.
    std::mutex lifecycle_;

    int abandonedThreads_ = 0;
    std::thread controlThread_;
    std::shared_ptr<ControlToken> controlToken_;
    std::thread streamThread_;
    std::shared_ptr<StreamToken> streamToken_;
};

} // namespace Korvex
