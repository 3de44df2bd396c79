#pragma once

#include <cstddef>
#include <vector>

namespace PascalLike {

// Keyword text -> token kind, hashed into 128 buckets by wideHash. The
// scanner looks identifiers up in lower case; texts compare exactly. The
// map keeps the key pointers, not copies: a key must outlive the map (the
// scanner's come from static tables).
class KeywordMap
{
public:
    KeywordMap();

    // Room for n entries, so that filling the map allocates once.
    void reserve(std::size_t n);
    // The new entry goes to the front of its bucket.
    void set(const char16_t* key, int kind);
    int get(const char16_t* key, int defaultKind) const;

    static int bucketOf(const char16_t* key);

private:
    struct Elem
    {
        const char16_t* key;
        int kind;
        int next; // index of the next entry of the bucket, -1 at its end
    };
    static constexpr int Buckets = 128;
    std::vector<Elem> m_elems;
    int m_heads[Buckets] = {};
};

} // namespace PascalLike
