#include "script/frontend/keywordmap.h"

#include "script/frontend/widestring.h"

#include <cstdint>

namespace PascalLike {

KeywordMap::Elem::Elem(const char16_t* key, int kind) : key(wideCopy(key)), kind(kind) {}

KeywordMap::Elem::~Elem()
{
    wideRelease(key);
}

KeywordMap::~KeywordMap()
{
    for (Elem* e : m_buckets) {
        while (e) {
            Elem* next = e->next;
            delete e;
            e = next;
        }
    }
}

int KeywordMap::bucketOf(const char16_t* key)
{
    // The hash is never negative except for -2^31, which lands in bucket 0
    // either way; the unsigned remainder gives that without a signed overflow.
    return int(std::uint32_t(wideHash(key)) % Buckets);
}

void KeywordMap::set(const char16_t* key, int kind)
{
    Elem* e = new Elem(key, kind);
    Elem*& head = m_buckets[bucketOf(key)];
    e->next = head;
    head = e;
}

int KeywordMap::get(const char16_t* key, int defaultKind) const
{
    for (const Elem* e = m_buckets[bucketOf(key)]; e; e = e->next) {
        if (wideEqual(e->key, key))
            return e->kind;
    }
    return defaultKind;
}

} // namespace PascalLike
