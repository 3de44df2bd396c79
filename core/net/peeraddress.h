#pragma once

#include <string>

namespace Korvex {

// The text of a peer address in the form used for comparisons: an
// IPv4-mapped IPv6 address ("::ffff:127.0.0.1") becomes its IPv4 text, so a
// dual-stack listener matches the same allowed peers as an IPv4 one.
std::string normalizePeerAddress(const std::string &text);

} // namespace Korvex
