#include "script/frontend/keywordmap.h"

#include "script/frontend/widestring.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace PascalLike {

KeywordMap::KeywordMap()
{
    std::fill(std::begin(m_heads), std::end(m_heads), -1);
}

void KeywordMap::reserve(std::size_t n)
{
    m_elems.reserve(n);
}

int KeywordMap::bucketOf(const char16_t* key)
{
    // The hash is never negative except for -2^31, which lands in bucket 0
    // either way; the unsigned remainder gives that without a signed overflow.
    return int(std::uint32_t(wideHash(key)) % Buckets);
}

void KeywordMap::set(const char16_t* key, int kind)
{
    int& head = m_heads[bucketOf(key)];
    m_elems.push_back({key, kind, head});
    head = int(m_elems.size()) - 1;
}

int KeywordMap::get(const char16_t* key, int defaultKind) const
{
    for (int i = m_heads[bucketOf(key)]; i >= 0; i = m_elems[std::size_t(i)].next) {
        const Elem& e = m_elems[std::size_t(i)];
        if (wideEqual(e.key, key))
            return e.kind;
    }
    return defaultKind;
}

} // namespace PascalLike
