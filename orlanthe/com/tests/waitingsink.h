/*
 * Wraps a recording sink so that a test thread can sleep until enough events with one id have
 * arrived. Each event is first recorded by the sink, then passes through the test's hook, and only
 * after that wakes the waiters. The wrapper owns one reference to the sink.
 */
#pragma once

#include "orlanthe/com/server/orlanthelib.h"
#include "orlanthe/com/tests/testsink.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

// A sink whose calls a test can wait for.
class WaitingSink
{
public:
    WaitingSink() : sink_(new TestSink(DIID__IKorvexObjectEvents))
    {
        sink_->onInvoke = [this] {
            std::function<void()> hook;
            {
                std::lock_guard<std::mutex> guard(mutex_);
                hook = hook_;
            }
            // Called on a copy without the mutex, so a hook may itself call setHook.
            if (hook)
                hook();
            // The call was recorded outside this mutex; taking it before notifying keeps a wake-up
            // from slipping between a waiter's check and its sleep.
            std::lock_guard<std::mutex> guard(mutex_);
            cv_.notify_all();
        };
    }
    ~WaitingSink() { sink_->Release(); }

    TestSink *sink() const { return sink_; }
    // Runs inside every event, on the thread that fires it.
    void setHook(std::function<void()> hook)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        hook_ = std::move(hook);
    }
    std::vector<TestSink::Call> calls(DISPID id) const
    {
        std::vector<TestSink::Call> found;
        for (const TestSink::Call &c : sink_->calls())
            if (c.id == id)
                found.push_back(c);
        return found;
    }
    bool waitFor(DISPID id, std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(30), [&] { return calls(id).size() >= count; });
    }

private:
    TestSink *sink_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::function<void()> hook_;
};

