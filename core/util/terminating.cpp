/*
 * Holds two process-wide flags; release on setting and acquire on reading let a poller that sees a
 * flag set also see what was written before it.
 */
#include "core/util/terminating.h"

#include <atomic>

namespace {

std::atomic<bool> g_terminating{false};
std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers set these flags");

} // namespace

bool isTerminating() { return g_terminating.load(std::memory_order_acquire); }
bool isStopRequested() { return g_stopRequested.load(std::memory_order_acquire); }
// The exchange returns the earlier value, so of several concurrent callers exactly one gets false.
bool markTerminating() { return g_terminating.exchange(true, std::memory_order_acq_rel); }
void markStopRequested() { g_stopRequested.store(true, std::memory_order_release); }
