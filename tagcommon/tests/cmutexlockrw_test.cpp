/*
 * Checks the scoped lock from outside, by letting a second thread try the mutex, instead of
 * relying on isHeld() alone. The single-threaded cases cover repeated calls, scope ends and shared
 * copies; the last one runs four threads against an unprotected counter. In each test the mutex is
 * declared first, so it is destroyed after the locks that point to it.
 */
#include "tagcommon/cmutexlockrw.h"
#include "tagcommon/csharablemutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Vuskelt::CMutexLockRW;
using Vuskelt::CSharableMutex;

namespace {

// Whether some other thread could take the mutex right now.
bool isFree(CSharableMutex &mutex)
{
    bool taken = false;
    // The attempt comes from a thread of its own because the caller may be the holder. It never
    // blocks, and a successful take is given back at once, so the probe leaves the mutex as it
    // found it.
    std::thread probe([&] {
        taken = mutex.tryLockExclusive();
        if (taken)
            mutex.unlockExclusive();
    });
    probe.join();
    return taken;
}

} // namespace

TEST(CMutexLockRW, ConstructingDoesNotLockAndDestroyingUnlockedTouchesNothing)
{
    CSharableMutex mutex;
    CMutexLockRW holder(mutex);
    holder.lock();
    {
        CMutexLockRW idle(mutex);
        EXPECT_FALSE(idle.isHeld());
    }
    // The idle lock must not have released the holder's mutex.
    EXPECT_FALSE(isFree(mutex));
    holder.unlock();
    EXPECT_TRUE(isFree(mutex));
}

TEST(CMutexLockRW, LockTwiceTakesOnceAndUnlockTwiceReleasesOnce)
{
    CSharableMutex mutex;
    CMutexLockRW first(mutex);
    first.lock();
    first.lock(); // a second take of a non-recursive mutex would hang here
    EXPECT_TRUE(first.isHeld());
    first.unlock();
    EXPECT_TRUE(isFree(mutex));

    CMutexLockRW second(mutex);
    second.lock();
    first.unlock(); // not held: must leave second's hold alone
    EXPECT_FALSE(isFree(mutex));
}

TEST(CMutexLockRW, DestructorReleasesAndASecondLockCanRetake)
{
    CSharableMutex mutex;
    {
        CMutexLockRW lock(mutex);
        lock.lock();
        EXPECT_FALSE(isFree(mutex));
    }
    EXPECT_TRUE(isFree(mutex));

    CMutexLockRW early(mutex);
    early.lock();
    early.unlock();
    CMutexLockRW again(mutex);
    again.lock();
    EXPECT_FALSE(isFree(mutex));
}

TEST(CMutexLockRW, CopiesOfTheMutexShareOneLock)
{
    CSharableMutex mutex;
    CSharableMutex copy = mutex;
    CMutexLockRW lock(mutex);
    lock.lock();
    EXPECT_FALSE(isFree(copy));
}

TEST(CMutexLockRW, LockedSectionsOfTwoThreadsNeverOverlap)
{
    CSharableMutex mutex;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            CMutexLockRW lock(mutex);
            lock.lock();
            // fetch_add returns the count before the increment: 0 when the thread is alone, 1 or
            // more when another is still inside.
            if (inside.fetch_add(1) != 0)
                overlapped = true;
            ++counter; // unsynchronised on purpose: the lock must guard it
            inside.fetch_sub(1);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work);
    for (auto &t : threads)
        t.join();
    EXPECT_FALSE(overlapped);
    // 8000 in total; increments lost to a race would leave it lower.
    EXPECT_EQ(counter, 4 * 2000);
}
