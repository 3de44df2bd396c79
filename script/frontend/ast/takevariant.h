#pragma once

#include "script/frontend/ast/node.h"

#include <boost/mpl/at.hpp>
#include <boost/mpl/size.hpp>
#include <boost/variant.hpp>

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace AST {

namespace detail {

template <class V, std::size_t I>
V makeKind()
{
    using Bounded = typename boost::mpl::at_c<typename V::types, I>::type;
    return V(typename boost::unwrap_recursive<Bounded>::type());
}

template <class V, std::size_t... I>
V pickKind(int which, std::index_sequence<I...>)
{
    using Maker = V (*)();
    static const Maker makers[] = {&makeKind<V, I>...};
    return makers[which]();
}

template <class V, std::size_t... I>
bool heldOnHeap(int which, std::index_sequence<I...>)
{
    // V::types lists the alternatives unwrapped; every node alternative is
    // held through a recursive wrapper.
    static const bool wrapped[] = {std::is_base_of<_node, typename boost::mpl::at_c<typename V::types, I>::type>::value...};
    return wrapped[which];
}

} // namespace detail

// A default-constructed alternative of V at kind index which (0 is empty).
// Loading uses it to build the alternative a saved "_type" name selects.
template <class V>
V defaultOfKind(int which)
{
    constexpr std::size_t count = boost::mpl::size<typename V::types>::value;
    if (which < 0 || static_cast<std::size_t>(which) >= count)
        return V();
    return detail::pickKind<V>(which, std::make_index_sequence<count>());
}

// Moves from into to and leaves from empty, in constant time. A variant's
// own move or swap of a heap-held alternative moves the node member by
// member, and a node's members hold further variants: for an operator chain
// that walks (and recurses down) the whole chain. A heap-held alternative is
// no more than its pointer and the empty one holds nothing, so when both
// sides hold one of those the two variants exchange their bytes (index
// included) and from then drops what to held; nothing in a variant points
// into itself. No node is made or copied on the way.
template <class V>
void takeVariant(V &to, V &from)
{
    if (&to == &from)
        return;
    constexpr std::size_t count = boost::mpl::size<typename V::types>::value;
    auto relocatable = [](int which) {
        return which == 0 || detail::heldOnHeap<V>(which, std::make_index_sequence<count>());
    };
    if (relocatable(from.which()) && relocatable(to.which())) {
        alignas(V) unsigned char spare[sizeof(V)];
        std::memcpy(spare, static_cast<void *>(&to), sizeof(V));
        std::memcpy(static_cast<void *>(&to), static_cast<const void *>(&from), sizeof(V));
        std::memcpy(static_cast<void *>(&from), spare, sizeof(V));
    } else {
        to = std::move(from);
    }
    // Mostly to was empty and from holds that now: nothing to drop.
    if (from.which() != 0)
        from = V();
}

} // namespace AST
