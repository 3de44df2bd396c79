/*
 * Brings up a veth pair with the LAN address during static initialization and keeps the outcome
 * for later questions. The steps run in order and stop at the first one that fails, and that
 * failure's text is what ready() hands out.
 */
#include "brenmoor/tests/lanhost.h"

#include "testsupport/privatenetwork.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char **environ;

namespace LanHost {

namespace {

bool runIp(std::vector<std::string> arguments, std::string *why)
{
    arguments.insert(arguments.begin(), "ip");
    // These pointers reach into the strings themselves, so `arguments` must not change from here
    // on.
    std::vector<char *> argv;
    for (auto &argument : arguments)
        argv.push_back(&argument[0]);
    // posix_spawnp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = -1;
    int status = 0;
    if (posix_spawnp(&pid, "ip", nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid
        || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *why = "ip " + arguments[1] + " " + arguments[2] + " failed (iproute2 and veth needed)";
        return false;
    }
    return true;
}

bool enter(std::string *why)
{
    if (!privateNetworkReady(why))
        return false;
    return runIp({"link", "add", "lan0", "type", "veth", "peer", "name", "lan1"}, why)
           && runIp({"addr", "add", std::string(lanAddress) + "/24", "dev", "lan0"}, why)
           && runIp({"link", "set", "lan0", "up"}, why) && runIp({"link", "set", "lan1", "up"}, why);
}

// Defined before `entered`: objects of one file are initialized in order of definition, and
// enter() writes to this string.
std::string reason;
// At start-up: unsharing a user namespace needs a single-threaded process.
const bool entered = enter(&reason);

} // namespace

bool ready(std::string *why)
{
    if (why)
        *why = reason;
    return entered;
}

} // namespace LanHost
