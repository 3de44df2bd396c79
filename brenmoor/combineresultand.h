#pragma once

// Combiner of the connect signal: false with no slot; otherwise slots are
// called in connection order while every result so far is true, and the
// result is the AND of those called. So one subscriber refusing the
// connection keeps the later ones from hearing of it.
struct combineResultAND
{
    typedef bool result_type;

    template <typename InputIterator>
    bool operator()(InputIterator first, InputIterator last) const
    {
        if (first == last)
            return false;
        bool result = true;
        for (; first != last && result; ++first)
            result = result && *first;
        return result;
    }
};
