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
