#pragma once

// Internals shared by the value's source files; not for users of the value.

#include "core/values/scriptvariant.h"

#include <ext/atomicity.h>

#include <map>
#include <string>
#include <vector>

struct ScriptVariant::MapData
{
    std::map<std::string, ScriptVariant> members;
    // Names in the order they were first added (or as the byte form had them).
    std::vector<std::string> order;
};

// Counted as the standard library counts a shared pointer's owners: copies
// on several threads may share a text, and a process with one thread is
// spared the atomic operations.
struct ScriptVariant::SharedText
{
    explicit SharedText(std::string t) : text(std::move(t)) {}
    _Atomic_word uses = 1;
    std::string text;
};

inline void ScriptVariant::retainText(SharedText *text)
{
    if (text)
        __gnu_cxx::__atomic_add_dispatch(&text->uses, 1);
}

inline void ScriptVariant::releaseText(SharedText *text)
{
    if (text && __gnu_cxx::__exchange_and_add_dispatch(&text->uses, -1) == 1)
        delete text;
}

struct ScriptVariant::Aggregate
{
    Aggregate() = default;
    Aggregate(const Aggregate &other);
    Aggregate &operator=(const Aggregate &) = delete;
    ~Aggregate();

    SharedText *text = nullptr;
    std::vector<ScriptVariant> elements;
    MapData map;
};

// The target of a pointer part at offset + i: directly for a vector of
// values, through checkedTarget otherwise (an area of slots included).
inline ScriptVariant &ScriptVariant::pointerTarget(std::uint32_t i) const
{
    if (parts_ & valuesPart) {
        auto *values = static_cast<std::vector<ScriptVariant> *>(overlay_.container);
        const std::uint32_t index = offset_ + i;
        if (values && index < values->size())
            return (*values)[index];
    }
    return checkedTarget(i);
}

namespace scriptvariant_detail {

[[noreturn]] void throwCyclic();

} // namespace scriptvariant_detail

// Follows the pointers from `v`, reached after `follows` of them, while `v`
// is a pointer and `levels` lasts (negative: no end), and gives where the
// walk stopped. `visit` sees each pointer before it is left. More than
// defaultDepth pointers in a row are a cycle: "cyclic reference.".
template <class Visit>
ScriptVariant *ScriptVariant::followChain(ScriptVariant *v, int follows, int levels, Visit visit)
{
    while (levels-- != 0 && v->tag_ == SVT_POINTER) {
        if (++follows > defaultDepth)
            scriptvariant_detail::throwCyclic();
        visit(v);
        v = &v->pointerTarget(0);
    }
    return v;
}

// A visit that does nothing.
inline void passPointer(ScriptVariant *) {}
