#pragma once

namespace Korvex {

// Combiner of the connect signal: false with no slot; otherwise the slots
// are called in order while each answers true, and the result is true only
// when all of them did.
struct combineResultANDGrpc
{
    using result_type = bool;

    template <typename InputIterator> bool operator()(InputIterator first, InputIterator last) const
    {
        if (first == last)
            return false;
        for (; first != last; ++first)
            if (!*first)
                return false;
        return true;
    }
};

} // namespace Korvex
