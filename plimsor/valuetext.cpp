/*
 * Turns a tag value into listing text. Values without a pointer inside use their own text form;
 * the others are put together here, level by level, so that no pointer is followed.
 */
#include "plimsor/valuetext.h"

#include "core/values/scriptvariant.h"
#include "plimsor/valuewalk.h"

const char *const kUnfollowedPointerText = "(pointer, not followed)";

namespace {

constexpr unsigned kPointer = 11;
constexpr unsigned kArray = 14;
constexpr unsigned kMap = 15;

// True for a pointer itself as well as for an array or map with one at any depth.
bool holdsPointer(const ScriptVariant &root)
{
    return anyValueInside(root, [](const ScriptVariant &v) { return v.type() == kPointer; });
}

// Mirrors the value's own text form for arrays and maps, so only the
// pointers' texts differ from it.
std::string textOf(const ScriptVariant &v, bool withType)
{
    if (!holdsPointer(v))
        return v.toText(withType, false);
    std::string text = withType ? ScriptVariant::typeName(v.type()) + ": " : std::string();
    if (v.type() == kPointer)
        return text + kUnfollowedPointerText;
    // Holding a pointer without being one leaves only arrays and maps, so whatever is not an array
    // is a map.
    const bool isArray = v.type() == kArray;
    text += isArray ? "[ " : "{ ";
    bool first = true;
    auto separate = [&] {
        if (!first)
            text += ", ";
        first = false;
    };
    if (isArray) {
        for (std::size_t i = 0; i < v.arraySize(); ++i) {
            separate();
            // Inner values go without their type, as in [ 1, x ].
            text += textOf(v.element(i), false);
        }
    } else {
        for (const std::string &name : v.memberNames()) {
            separate();
            text += name + ": " + textOf(v.findMember(name), false);
        }
    }
    return text + (isArray ? " ]" : " }");
}

} // namespace

std::string tagValueText(const ScriptVariant &value)
{
    return textOf(value, true);
}
