#pragma once

#include <chrono>
#include <thread>

// Waits for a condition with a generous deadline (a loaded machine running
// sanitizer builds in parallel can be slow); false when it never held.
template <class Predicate>
bool eventually(Predicate done, int ms = 30000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
