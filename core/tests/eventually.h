#pragma once

#include <chrono>
#include <thread>

// Waits for a condition with a generous deadline; false when it never held.
template <class Predicate>
bool eventually(Predicate done, int ms = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
