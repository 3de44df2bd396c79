/*
 * Keeps the shared values behind one mutex, so ORB threads serving calls and the main thread
 * taking commands can use them together. A call goes through enter, which counts it and parks it
 * while its operation is in the hung set. The methods release and beginExit change that state
 * under the lock and then wake the waiters, which test it again. Callback references are
 * duplicated on the way in and on the way out, so the state and its callers own separate
 * references.
 */
#include "brenmoor/testserver/serverstate.h"

#include <cstdio>

void ServerState::enter(const std::string &operation)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Counted before the wait, so a call that is still hanging already shows in countsLine.
    ++counts_[operation];
    // The wait gives up the mutex while blocked, so commands and other calls go on. Once exiting_
    // is set, a later hang no longer blocks a call.
    released_.wait(lock, [&] { return exiting_ || hung_.count(operation) == 0; });
}

void ServerState::hang(const std::string &operation)
{
    std::lock_guard<std::mutex> lock(mutex_);
    hung_.insert(operation);
}

void ServerState::release(const std::string &operation)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hung_.erase(operation);
    }
    // Calls hung on different operations share this condition variable; waking just one could pick
    // a call that must stay blocked.
    released_.notify_all();
}

void ServerState::beginExit()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        exiting_ = true;
        hung_.clear();
    }
    released_.notify_all();
}

std::string ServerState::countsLine() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::string line = "COUNTS";
    for (const auto &entry : counts_)
        line += " " + entry.first + "=" + std::to_string(entry.second);
    return line;
}

void ServerState::setSlave(bool slave)
{
    std::lock_guard<std::mutex> lock(mutex_);
    slave_ = slave;
}

bool ServerState::slave() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return slave_;
}

void ServerState::setItemsCallback(KORVEX_ORB::CallBackItemsAccessor_ptr callback)
{
    std::lock_guard<std::mutex> lock(mutex_);
    itemsCallback_ = KORVEX_ORB::CallBackItemsAccessor::_duplicate(callback);
}

void ServerState::setMessageCallback(KORVEX_ORB::CallBackMessageAccessor_ptr callback)
{
    std::lock_guard<std::mutex> lock(mutex_);
    messageCallback_ = KORVEX_ORB::CallBackMessageAccessor::_duplicate(callback);
}

KORVEX_ORB::CallBackItemsAccessor_ptr ServerState::itemsCallback() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The caller owns the returned duplicate and has to release it.
    return KORVEX_ORB::CallBackItemsAccessor::_duplicate(itemsCallback_.in());
}

KORVEX_ORB::CallBackMessageAccessor_ptr ServerState::messageCallback() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return KORVEX_ORB::CallBackMessageAccessor::_duplicate(messageCallback_.in());
}

void ServerState::printLine(const std::string &line)
{
    static std::mutex outputMutex;
    // One lock covers the text and its newline, so lines from several threads do not mix.
    std::lock_guard<std::mutex> lock(outputMutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
