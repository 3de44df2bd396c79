/*
 * Checks a lock that one thread may enter repeatedly, and the scoped locker around it. Shared mode
 * does not let readers in side by side: like exclusive mode, it keeps other threads out. Threads
 * test who gets in, and counters record any overlap.
 */
#include "core/util/cmutexrw.h"
#include "core/util/cmutexrwlocker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(CMutexRW, SharedHoldersExcludeEachOther)
{
    CMutexRW mutex;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> entries{0};
    auto reader = [&] {
        for (int i = 0; i < 200; ++i) {
            CMutexRWLocker locker(&mutex);
            locker.lockShared();
            // fetch_add returns the value before the addition, so anything but 0 means another
            // thread is inside. The yield further down gives others a chance to run while the lock
            // is held.
            if (inside.fetch_add(1) != 0)
                overlaps.fetch_add(1);
            entries.fetch_add(1);
            std::this_thread::yield();
            inside.fetch_sub(1);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(reader);
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(entries.load(), 800);
}

TEST(CMutexRW, ReentrantForTheHoldingThread)
{
    CMutexRW mutex;
    mutex.lockExclusive();
    mutex.lockShared();
    // Two entries need two unlocks; this is the first.
    mutex.unlock();
    // Still held once: another thread cannot enter.
    std::atomic<bool> entered{false};
    std::thread other([&] {
        mutex.lockShared();
        entered = true;
        mutex.unlock();
    });
    for (int i = 0; i < 50 && !entered; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(entered.load());
    mutex.unlock();
    other.join();
    EXPECT_TRUE(entered.load());
}

TEST(CMutexRWLocker, LocksOnlyOnRequestAndReleasesOnce)
{
    CMutexRW mutex;
    {
        CMutexRWLocker idle(&mutex); // never locked: releases nothing
        EXPECT_FALSE(idle.isLocked());
    }
    {
        CMutexRWLocker locker(&mutex);
        locker.lockExclusive();
        // A second entry would stay open after the single release and block the other thread below
        // for good.
        locker.lockShared(); // already locked: no second entry
        EXPECT_TRUE(locker.isLocked());
        locker.unlock();
        locker.unlock();
        EXPECT_FALSE(locker.isLocked());
        locker.lockShared();
    }
    // Released by the destructor: another thread gets in.
    std::thread other([&] {
        CMutexRWLocker l(&mutex);
        l.lockExclusive();
    });
    other.join();
    CMutexRWLocker none(nullptr);
    none.lockShared();
    EXPECT_FALSE(none.isLocked());
}
