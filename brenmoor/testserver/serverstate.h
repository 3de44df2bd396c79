#pragma once

#include "brenmoor/idl/KorvexServer.hh"

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>

// What the test server's objects share: call counts per operation, the
// operations the test has told to hang, the redundancy role and the
// callback references that clients registered. Servant calls run on the
// ORB's threads, commands on the main thread.
class ServerState
{
public:
    // Counts one call of `operation`, then blocks while the operation is
    // hung and the server is not exiting.
    void enter(const std::string &operation);

    void hang(const std::string &operation);
    void release(const std::string &operation);
    // Releases every hung call for good, so that the ORB can shut down.
    void beginExit();

    // "COUNTS name=n ..." over every operation called so far, by name.
    std::string countsLine() const;

    void setSlave(bool slave);
    bool slave() const;

    void setItemsCallback(KORVEX_ORB::CallBackItemsAccessor_ptr callback);
    void setMessageCallback(KORVEX_ORB::CallBackMessageAccessor_ptr callback);
    // Duplicates of the latest registered references; nil when none.
    KORVEX_ORB::CallBackItemsAccessor_ptr itemsCallback() const;
    KORVEX_ORB::CallBackMessageAccessor_ptr messageCallback() const;

    // One whole line on standard output, flushed at once: the test reads
    // the server's reports line by line.
    static void printLine(const std::string &line);

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::map<std::string, long> counts_;
    std::set<std::string> hung_;
    bool exiting_ = false;
    bool slave_ = false;
    KORVEX_ORB::CallBackItemsAccessor_var itemsCallback_;
    KORVEX_ORB::CallBackMessageAccessor_var messageCallback_;
};
