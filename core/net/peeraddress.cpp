/*
 * Strips a leading "::ffff:", in either letter case, from a peer address written with dots and
 * returns other text unchanged.
 */
#include "core/net/peeraddress.h"

#include <cctype>

namespace Korvex {

std::string normalizePeerAddress(const std::string &text)
{
    static const std::string mapped = "::ffff:";
    // Without a dot, as in "::ffff:7f00:1", the rest is not IPv4 text, so the address is kept
    // whole.
    if (text.size() > mapped.size() && text.find('.') != std::string::npos) {
        bool prefix = true;
        for (size_t i = 0; i < mapped.size() && prefix; ++i)
            prefix = std::tolower(static_cast<unsigned char>(text[i])) == mapped[i];
        if (prefix)
            return text.substr(mapped.size());
    }
    return text;
}

} // namespace Korvex
