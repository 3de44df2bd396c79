#pragma once

#include <cstdint>

namespace PascalLike {

// NUL-terminated UTF-16 strings as the scanner and the parser pass them
// around. Every string these functions return is a new array that the caller
// frees with wideRelease; a null argument reads as the empty string.
// Case folding touches only the letters A to Z and a to z.

char16_t* wideCopy(const char16_t* s);
char16_t* wideCopyFrom(const char16_t* s, int index);
char16_t* wideSlice(const char16_t* s, int index, int length);
char16_t* wideUpper(const char16_t* s);
char16_t* wideLower(const char16_t* s);
char16_t* wideSliceLower(const char16_t* s, int index, int length);
char16_t* wideConcat(const char16_t* a, const char16_t* b);
char16_t* wideConcat(const char16_t* a, char16_t c);
void wideRelease(char16_t* s);

int wideLength(const char16_t* s);
bool wideEndsWith(const char16_t* s, const char16_t* end);
int wideIndexOf(const char16_t* s, char16_t c);
int wideLastIndexOf(const char16_t* s, char16_t c);
bool wideEqual(const char16_t* a, const char16_t* b);
// Negative, 0 or positive as a orders before, with or after b by code unit.
int wideCompare(const char16_t* a, const char16_t* b);

// h = h * 7 XOR c over the code units from 0, wrapping in 32 bits, then the
// absolute value; the one value whose absolute value stays negative
// (-2^31) is returned as it is.
std::int32_t wideHash(const char16_t* s);

// Widening takes each byte as one unit; narrowing keeps the low byte of
// each unit. The narrow result is freed with narrowRelease.
char16_t* widen(const char* s);
char* narrow(const char16_t* s);
void narrowRelease(char* s);

} // namespace PascalLike
