// Record times are local times: every test of this binary runs in one fixed
// zone (UTC+3, no daylight saving), whatever the machine is set to.
#include <cstdlib>
#include <ctime>

namespace {

const bool kZonePinned = [] {
    setenv("TZ", "MSK-3", 1);
    tzset();
    return true;
}();

} // namespace
