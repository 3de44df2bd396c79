#pragma once

#include <string>

// Moves the calling process into a network namespace of its own with the
// loopback interface up, so a test may bind the fixed relay port while other
// tests do the same. Call during static initialisation, before any thread
// starts; child processes inherit the namespace. Returns false (with the
// reason) when the system does not allow it; the test then skips.
bool enterPrivateNetwork(std::string *why);

// The outcome of the first call, made once per process.
bool privateNetworkReady(std::string *why = nullptr);

// Gives the private namespace's loopback interface a second IPv4 address
// outside 127.0.0.0/8 (a documentation address; the namespace has no other
// interface, so nothing leaves it). A server bound to loopback only is not
// reachable there; one bound to every address is. Call only after
// privateNetworkReady() said yes.
bool addNonLoopbackAddress(const char *ipv4, std::string *why);
