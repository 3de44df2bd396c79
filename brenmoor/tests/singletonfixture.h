#pragma once

#include "brenmoor/callbackitemaccessorimpl.h"
#include "brenmoor/callbackmessageaccessorimpl.h"
#include "brenmoor/corbamainobjectsingleton.h"
#include "brenmoor/tests/testserverprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// What the singleton's signals and the callback servants delivered, in
// order, as text lines: "connect A", "disconnect A|reason". Waits end as
// soon as the condition holds; the deadline only bounds a broken run.
class EventLog
{
public:
    void add(const std::string &line)
    {
        // Notified under the lock: a waiter that wakes may end the test and
        // destroy this log at once.
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
        changed_.notify_all();
    }

    bool waitFor(const std::function<bool(const std::vector<std::string> &)> &holds)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, TestServerProcess::deadline, [&] { return holds(lines_); });
    }

    // Waits until `count` lines equal `line`.
    bool waitForCount(const std::string &line, std::size_t count)
    {
        return waitFor([&](const std::vector<std::string> &l) {
            return static_cast<std::size_t>(std::count(l.begin(), l.end(), line)) >= count;
        });
    }

    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

// The process's singleton with short cycles, reset around each test.
class SingletonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        timings.cycleMs = 20;
        // Ample for a server process on a loaded host: a liveness check cut
        // short would drop a connection the test expects to stay.
        timings.connectTimeoutMs = 20000;
        timings.callTimeoutMs = 20000;
        singleton.SetTimings(timings);
        singleton.ClearIPToConnectionList();
        singleton.ConnectToMasterOnly(false);
    }

    void TearDown() override
    {
        singleton.Stop();
        singleton.UnsubscribeOnConnect(connectConnection);
        singleton.UnsubscribeOnDisconnect(disconnectConnection);
    }

    void start()
    {
        singleton.Start(
            [this](const std::string &address) {
                events.add("connect " + address);
                return acceptConnection;
            },
            [this](const std::string &address, const std::string &reason) {
                events.add("disconnect " + address + "|" + reason);
            },
            connectConnection, disconnectConnection);
    }

    // Starts a test server on 127.0.0.1 (or `address`) and points the
    // singleton's locator port at it.
    void startServer(TestServerProcess &server, std::vector<std::string> arguments,
                     const std::string &address = "127.0.0.1", int port = 0)
    {
        arguments.insert(arguments.begin(), {"--address", address, "--port", std::to_string(port)});
        ASSERT_TRUE(server.start(arguments));
        singleton.SetCorbaInitPort(server.port());
    }

    // A server on 127.0.0.1 as the only address, and the singleton started
    // and connected to it.
    void connectTo(TestServerProcess &server, std::vector<std::string> arguments)
    {
        startServer(server, std::move(arguments));
        singleton.AddIPToConnectionList("127.0.0.1");
        start();
        ASSERT_TRUE(events.waitForCount("connect 127.0.0.1", 1));
    }

    // For the tests of the time-outs themselves, which wait them out; taken
    // by the next connection.
    void shortenTimeouts()
    {
        timings.connectTimeoutMs = 3000;
        timings.callTimeoutMs = 3000;
        singleton.SetTimings(timings);
    }

    CorbaMainObjectSingleton &singleton = CorbaMainObjectSingleton::getInstance();
    CorbaTimings timings;
    EventLog events;
    bool acceptConnection = true;
    boost::signals2::connection connectConnection;
    boost::signals2::connection disconnectConnection;
};
