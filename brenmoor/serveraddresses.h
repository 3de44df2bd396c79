#pragma once

#include <string>
#include <vector>

// The server's addresses as the ORB's transport rules need them (omniORB
// refuses a rule that names a host) and the rules that admit the server's
// callbacks.
namespace Korvex {

// The IPv4 addresses of `host`: an address text stays as it is; a name
// gives every address it resolves to, in the resolver's order. Empty when
// it does not resolve.
std::vector<std::string> serverAddresses(const std::string &host);

// Server transport rules that admit the server, and only the server, to
// our callback servants: one rule per server address. A server on this
// host (a loopback address, or an address of one of our interfaces) calls
// back to whichever of our addresses our references publish, a LAN address
// as well as loopback, and comes from that same address; for it
// "localhost", which omniORB matches against this host's interface
// addresses, is added.
std::vector<std::string> callbackPeerRules(const std::vector<std::string> &server);

} // namespace Korvex
