/*
 * Handles zero-terminated strings of 16-bit units, reading a null input as empty. Results that are
 * strings are fresh arrays owned by the caller: wide ones go back through wideRelease(), narrow
 * ones through narrowRelease(). Copying and lower-casing go through wideSlice(), which clamps the
 * requested range.
 */
#include "script/frontend/widestring.h"

#include <algorithm>
#include <cstring>

namespace PascalLike {

namespace {

char16_t* allocate(int length)
{
    char16_t* s = new char16_t[length + 1];
    s[length] = 0;
    return s;
}

char16_t foldLower(char16_t c)
{
    // Only A to Z change, 'A' (65) becoming 'a' (97); accented letters stay as they are.
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

char16_t foldUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

// Clamps a slice to the string so a wrong index never reads outside it.
void clampSlice(int total, int& index, int& length)
{
    // The index must be clamped first, so that total - index cannot be negative. With total 5,
    // index 3 and length 9 become 3 and 2.
    index = std::clamp(index, 0, total);
    length = std::clamp(length, 0, total - index);
}

} // namespace

int wideLength(const char16_t* s)
{
    if (!s)
        return 0;
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

char16_t* wideSlice(const char16_t* s, int index, int length)
{
    clampSlice(wideLength(s), index, length);
    char16_t* r = allocate(length);
    // Also keeps a null source, whose length is 0, away from memcpy.
    if (length > 0)
        std::memcpy(r, s + index, sizeof(char16_t) * length);
    return r;
}

char16_t* wideCopy(const char16_t* s)
{
    return wideSlice(s, 0, wideLength(s));
}

char16_t* wideCopyFrom(const char16_t* s, int index)
{
    // The full length may overshoot; wideSlice() cuts it to what remains after index.
    return wideSlice(s, index, wideLength(s));
}

char16_t* wideSliceLower(const char16_t* s, int index, int length)
{
    char16_t* r = wideSlice(s, index, length);
    for (char16_t* p = r; *p; ++p)
        *p = foldLower(*p);
    return r;
}

char16_t* wideLower(const char16_t* s)
{
    return wideSliceLower(s, 0, wideLength(s));
}

char16_t* wideUpper(const char16_t* s)
{
    char16_t* r = wideCopy(s);
    for (char16_t* p = r; *p; ++p)
        *p = foldUpper(*p);
    return r;
}

char16_t* wideConcat(const char16_t* a, const char16_t* b)
{
    const int la = wideLength(a);
    const int lb = wideLength(b);
    char16_t* r = allocate(la + lb);
    if (la)
        std::memcpy(r, a, sizeof(char16_t) * la);
    if (lb)
        std::memcpy(r + la, b, sizeof(char16_t) * lb);
    return r;
}

char16_t* wideConcat(const char16_t* a, char16_t c)
{
    const char16_t tail[2] = {c, 0};
    return wideConcat(a, tail);
}

void wideRelease(char16_t* s)
{
    delete[] s;
}

bool wideEndsWith(const char16_t* s, const char16_t* end)
{
    const int ls = wideLength(s);
    const int le = wideLength(end);
    // An empty end matches any string, and testing le first keeps a null end out of memcmp.
    return le <= ls && (le == 0 || std::memcmp(s + ls - le, end, sizeof(char16_t) * le) == 0);
}

int wideIndexOf(const char16_t* s, char16_t c)
{
    const int n = wideLength(s);
    for (int i = 0; i < n; ++i) {
        if (s[i] == c)
            return i;
    }
    return -1;
}

int wideLastIndexOf(const char16_t* s, char16_t c)
{
    for (int i = wideLength(s) - 1; i >= 0; --i) {
        if (s[i] == c)
            return i;
    }
    return -1;
}

int wideCompare(const char16_t* a, const char16_t* b)
{
    static const char16_t empty[1] = {0};
    const char16_t* p = a ? a : empty;
    const char16_t* q = b ? b : empty;
    while (*p && *p == *q) {
        ++p;
        ++q;
    }
    // The sign gives the order by unit value: "ab" against "abc" yields 0 - 99 = -99.
    return int(*p) - int(*q);
}

bool wideEqual(const char16_t* a, const char16_t* b)
{
    return wideCompare(a, b) == 0;
}

std::int32_t wideHash(const char16_t* s)
{
    // Unsigned so that the wrap is defined; the sign is read back at the end.
    std::uint32_t h = 0;
    // For "ab" the hash goes from 97 to 679 ^ 98 = 709.
    for (const char16_t* p = s; p && *p; ++p)
        h = (h * 7u) ^ std::uint32_t(*p);
    // Folds negative values to positive, 0xFFFFFFFF becoming 1. 0x80000000 has no positive
    // counterpart, so INT32_MIN is the one negative result.
    if (h & 0x80000000u) {
        if (h == 0x80000000u)
            return INT32_MIN;
        h = 0u - h;
    }
    return std::int32_t(h);
}

char16_t* widen(const char* s)
{
    const int n = s ? int(std::strlen(s)) : 0;
    char16_t* r = allocate(n);
    // Without the unsigned cast, a byte such as 0xE9 would widen to 0xFFE9 where char is signed.
    for (int i = 0; i < n; ++i)
        r[i] = char16_t(static_cast<unsigned char>(s[i]));
    return r;
}

char* narrow(const char16_t* s)
{
    const int n = wideLength(s);
    char* r = new char[n + 1];
    // Keeps the low byte only, which exactly undoes widen(); 0x20AC becomes 0xAC.
    for (int i = 0; i < n; ++i)
        r[i] = char(s[i] & 0xff);
    r[n] = 0;
    return r;
}

void narrowRelease(char* s)
{
    delete[] s;
}

} // namespace PascalLike
