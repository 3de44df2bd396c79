#pragma once

#include <string>

class ScriptVariant;

// What the listing shows for a pointer: a state file cannot carry what a
// pointer designates, so a decoded pointer points nowhere and is not followed.
extern const char *const kUnfollowedPointerText;

// The text of a tag value in the listing: the value's text form with its type,
// except that pointers, also inside arrays and maps, show as
// kUnfollowedPointerText.
std::string tagValueText(const ScriptVariant &value);
