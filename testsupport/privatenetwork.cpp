/*
 * Gives a test process its own network namespace and configures the loopback interface in it
 * through ioctl calls. Entry is tried directly first and then by way of a user namespace, whose id
 * maps must be written before the interface can be set up. The outcome is cached per process, and
 * failures come back as text for the caller to show.
 */
#include "testsupport/privatenetwork.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool writeProcFile(const char *path, const std::string &text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    // The text goes out in a single write, as the kernel requires for id maps; a short write
    // counts as failure.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

bool loopbackUp(std::string *why)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) {
        *why = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    struct ifreq ifr;
    std::memset(&ifr, 0, sizeof ifr);
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    // The present flags are read first so that the following call adds to them rather than
    // replacing them.
    bool ok = ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    if (ok) {
        ifr.ifr_flags |= IFF_UP | IFF_RUNNING;
        ok = ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    }
    if (!ok)
        *why = std::string("bringing lo up: ") + std::strerror(errno);
    ::close(s);
    return ok;
}

} // namespace

bool enterPrivateNetwork(std::string *why)
{
    if (::unshare(CLONE_NEWNET) != 0) {
        // Without root a user namespace may still grant the right.
        const uid_t uid = ::getuid();
        // Both ids are read before unshare, since inside the new user namespace they show as the
        // overflow id until mapped.
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            *why = std::string("no private network namespace (needs root or user "
                               "namespaces): ") + std::strerror(errno);
            return false;
        }
        // Without privileges the kernel refuses a gid_map until setgroups is denied, so this has
        // to come first.
        writeProcFile("/proc/self/setgroups", "deny");
        // Maps one id, with root inside standing for the caller outside: uid 1000 writes "0 1000
        // 1".
        if (!writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
            || !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            *why = "cannot map the user into the new namespace";
            return false;
        }
    }
    // A new network namespace starts with its loopback interface down.
    return loopbackUp(why);
}

bool privateNetworkReady(std::string *why)
{
    static std::string reason;
    // The static makes repeated calls return the first result instead of moving the process into
    // yet another namespace.
    static const bool ready = enterPrivateNetwork(&reason);
    if (why)
        *why = reason;
    return ready;
}

bool addNonLoopbackAddress(const char *ipv4, std::string *why)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) {
        *why = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    struct ifreq ifr;
    std::memset(&ifr, 0, sizeof ifr);
    // An alias of lo carries the address.
    std::strncpy(ifr.ifr_name, "lo:1", IFNAMSIZ - 1);
    auto *address = reinterpret_cast<sockaddr_in *>(&ifr.ifr_addr);
    address->sin_family = AF_INET;
    bool ok = ::inet_pton(AF_INET, ipv4, &address->sin_addr) == 1
              && ::ioctl(s, SIOCSIFADDR, &ifr) == 0;
    if (!ok)
        *why = std::string("adding ") + ipv4 + ": " + std::strerror(errno);
    ::close(s);
    return ok;
}
