#pragma once

#include <string>

// Makes the test process a host with a LAN address besides loopback: at
// start-up, before any thread runs, the process moves into a private
// network namespace of its own (see testsupport/privatenetwork.h) and
// adds a veth pair there whose first end holds lanAddress/24. The pair's
// other end has no address and leads nowhere, so all traffic stays in the
// namespace. Every test of the program runs there.
namespace LanHost {

constexpr const char *lanAddress = "10.9.9.9";

// Whether the namespace and the LAN address are in place; why not when
// the system does not allow it (the test then skips).
bool ready(std::string *why = nullptr);

} // namespace LanHost
