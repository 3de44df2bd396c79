/*
 * Searches a value and all it holds for one that passes a test, stopping at the first hit. The
 * type check is such a search, for a type byte that is too high.
 */
#include "plimsor/valuewalk.h"

#include "core/values/scriptvariant.h"

#include <vector>

namespace {

constexpr unsigned kArray = 14;
constexpr unsigned kMap = 15;

} // namespace

bool anyValueInside(const ScriptVariant &root, const std::function<bool(const ScriptVariant &)> &test)
{
    // Most values hold nothing inside: no stack for them.
    if (root.type() != kArray && root.type() != kMap)
        return test(root);
    std::vector<const ScriptVariant *> pending{&root};
    while (!pending.empty()) {
        // Refers to the value itself, not to the stack slot, so it outlives the pop and the pushes
        // below.
        const ScriptVariant &v = *pending.back();
        pending.pop_back();
        if (test(v))
            return true;
        if (v.type() == kArray) {
            for (std::size_t i = 0; i < v.arraySize(); ++i)
                pending.push_back(&v.element(i));
        } else if (v.type() == kMap) {
            for (const std::string &name : v.memberNames())
                pending.push_back(&v.findMember(name));
        }
    }
    return false;
}

bool onlyKnownTypes(const ScriptVariant &root)
{
    // Undefined is the highest type byte the byte form knows.
    return !anyValueInside(root, [](const ScriptVariant &v) { return v.type() > SVT_UNDEFINED; });
}
