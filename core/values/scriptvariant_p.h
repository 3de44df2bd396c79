#pragma once

// Internals shared by the value's source files; not for users of the value.

#include "core/values/scriptvariant.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct ScriptVariant::MapData
{
    std::map<std::string, ScriptVariant> members;
    // Names in the order they were first added (or as the byte form had them).
    std::vector<std::string> order;
};

// Counted like a shared pointer's block: copies on several threads may
// share a text.
struct ScriptVariant::SharedText
{
    explicit SharedText(std::string t) : text(std::move(t)) {}
    std::atomic<long> uses{1};
    std::string text;
};

struct ScriptVariant::Aggregate
{
    Aggregate() = default;
    Aggregate(const Aggregate &other);
    Aggregate &operator=(const Aggregate &) = delete;
    ~Aggregate();

    SharedText *text = nullptr;
    std::vector<ScriptVariant> elements;
    std::unique_ptr<MapData> map;
};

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
        v = &v->pointer().target(0);
    }
    return v;
}

// A visit that does nothing.
inline void passPointer(ScriptVariant *) {}
