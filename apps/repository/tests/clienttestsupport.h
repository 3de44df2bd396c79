#pragma once

#include "apps/repository/networkclient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>
#include <memory>

// Runs the event loop until the condition holds; false after a generous
// deadline, which only a broken build should ever reach.
inline bool waitUntil(const std::function<bool()> &condition, int deadlineMs = 30000)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Collects a request's completions; a request must complete exactly once.
struct Completion
{
    int calls = 0;
    NetworkResult result;

    NetworkClient::Callback callback()
    {
        return [this](const NetworkResult &r) {
            ++calls;
            result = r;
        };
    }
    bool wait() { return waitUntil([this] { return calls > 0; }); }
};
