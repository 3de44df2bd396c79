#pragma once

// Parts shared by the remote-call tests: a number value, the results the
// callbacks gather, and a method that holds its link thread until opened.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "core/rpc/rpcservice.h"
#include "core/rpc/rpcserviceclient.h"
#include "core/values/scriptvariant.h"

namespace {

inline ScriptVariant number(int32_t v)
{
    ScriptVariant value;
    value.setValue(v);
    return value;
}

// Results of calls, gathered from the client's link thread.
struct Results
{
    void add(const std::vector<ScriptVariant> &values)
    {
        std::lock_guard<std::mutex> guard(lock);
        all.push_back(values);
    }
    size_t count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return all.size();
    }
    std::vector<ScriptVariant> at(size_t i)
    {
        std::lock_guard<std::mutex> guard(lock);
        return all.at(i);
    }
    RpcServiceClient::ResultCallback collect()
    {
        return [this](std::vector<ScriptVariant> &values) { add(values); };
    }

    std::mutex lock;
    std::vector<std::vector<ScriptVariant>> all;
};

// "slow.wait": blocks the service's link thread until opened, then answers
// `answer`.
struct SlowMethod
{
    void registerOn(RpcService &service, int32_t answer)
    {
        service.registerMethod("slow", "wait", [this, answer](const std::vector<ScriptVariant> &,
                                                              std::vector<ScriptVariant> &out) {
            entered = true;
            std::unique_lock<std::mutex> guard(lock);
            released.wait(guard, [&] { return release; });
            out.push_back(number(answer));
        });
    }
    void open()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            release = true;
        }
        released.notify_all();
    }

    std::mutex lock;
    std::condition_variable released;
    bool release = false;
    std::atomic<bool> entered{false};
};

} // namespace
