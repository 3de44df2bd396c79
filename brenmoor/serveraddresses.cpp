/*
 * Turns the text of a host into IPv4 address texts and builds omniORB server transport rules from
 * such texts. The rules come straight from the address list, and the helpers in the unnamed
 * namespace add one more when an address belongs to this machine. Nothing is kept between calls,
 * so the interfaces are read afresh each time.
 */
#include "brenmoor/serveraddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>

namespace Korvex {

namespace {

bool isLoopback(const in_addr &address)
{
    return (ntohl(address.s_addr) >> 24) == 127;
}

bool isInterfaceAddress(const in_addr &address)
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (const ifaddrs *entry = list; entry && !found; entry = entry->ifa_next) {
        // An interface may have no address at all, and the cast holds only for AF_INET entries.
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET)
            found = reinterpret_cast<const sockaddr_in *>(entry->ifa_addr)->sin_addr.s_addr == address.s_addr;
    }
    freeifaddrs(list);
    return found;
}

bool isThisHost(const std::string &address)
{
    in_addr parsed{};
    return inet_pton(AF_INET, address.c_str(), &parsed) == 1 && (isLoopback(parsed) || isInterfaceAddress(parsed));
}

} // namespace

std::vector<std::string> serverAddresses(const std::string &host)
{
    in_addr parsed{};
    if (inet_pton(AF_INET, host.c_str(), &parsed) == 1)
        return {host};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type the resolver may list an address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return {};
    std::vector<std::string> addresses;
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(entry->ai_addr)->sin_addr, text, sizeof text);
        if (std::find(addresses.begin(), addresses.end(), text) == addresses.end())
            addresses.push_back(text);
    }
    freeaddrinfo(found);
    return addresses;
}

std::vector<std::string> callbackPeerRules(const std::vector<std::string> &server)
{
    std::vector<std::string> rules;
    for (const std::string &address : server)
        rules.push_back(address + " tcp,bidir");
    if (std::any_of(server.begin(), server.end(), isThisHost))
        rules.push_back("localhost tcp,bidir");
    return rules;
}

} // namespace Korvex
