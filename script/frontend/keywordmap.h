#pragma once

namespace PascalLike {

// Keyword text -> token kind, hashed into 128 buckets by wideHash. The
// scanner looks identifiers up in lower case; texts compare exactly.
class KeywordMap
{
public:
    class Elem
    {
    public:
        Elem(const char16_t* key, int kind);
        ~Elem();
        Elem(const Elem&) = delete;
        Elem& operator=(const Elem&) = delete;

        char16_t* key; // own copy
        int kind;
        Elem* next = nullptr;
    };

    KeywordMap() = default;
    ~KeywordMap();
    KeywordMap(const KeywordMap&) = delete;
    KeywordMap& operator=(const KeywordMap&) = delete;

    // The new entry goes to the front of its bucket.
    void set(const char16_t* key, int kind);
    int get(const char16_t* key, int defaultKind) const;

    static int bucketOf(const char16_t* key);

private:
    static constexpr int Buckets = 128;
    Elem* m_buckets[Buckets] = {};
};

} // namespace PascalLike
