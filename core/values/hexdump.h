#pragma once

#include <cstddef>
#include <string>

// Each byte as two lower-case hexadecimal digits followed by one blank
// ("0a ff "); empty for a null pointer. For diagnostics.
std::string hexDump(const void *bytes, std::size_t length);

// The value of one hexadecimal digit, either case; -1 for any other
// character.
int hexDigitValue(char c);
