#pragma once

#include <string>
#include <string_view>

namespace Korvex {

// Texts the protocol carries must be well-formed UTF-8, or the peer's parser
// throws away the whole message. Each maximal ill-formed part (stray
// continuation bytes, a sequence cut short, overlong forms, surrogates,
// code points above U+10FFFF) becomes one U+FFFD; well-formed text comes
// back unchanged.
bool isWellFormedUtf8(std::string_view text);
std::string repairUtf8(std::string_view text);

} // namespace Korvex
