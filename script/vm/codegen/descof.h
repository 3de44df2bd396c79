#pragma once

#include "script/frontend/typedesc.h"
#include "script/frontend/typeref.h"

// The descriptor a TypeRef points at, or the shared undefined type for an
// empty one, so that size and kind checks never meet a null pointer.
inline const TypeDesc *descOf(const TypeRef &t)
{
    return t.type() ? t.type() : TypeDesc::undefined();
}
