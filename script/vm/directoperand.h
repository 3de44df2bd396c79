#pragma once

// The operands of the direct forms and the call form, read in place: their
// definitions sit in a header of their own so that each file whose forms
// inline them sees them, whichever way the files are compiled together.

#include "script/vm/opcode.h"
#include "script/vm/scriptmachine.h"

// The slot an operand starting with a REF designates, where a direct form
// may use it in place: a live slot below the form's first push that the
// plain REF, ADDRF and IDX would point at; null where they decline.
[[gnu::always_inline]] inline ScriptVariant *ScriptMachine::directSlot(const Decoded *in, std::int64_t top)
{
    if (in->plainSlot)
        return plainRefSlot(*in, top);
    // Slots are read where the stack's inline part holds them (all of them
    // unless runs lie below): the form declines for others, the lower bound
    // of that part in the check of the address it makes anyway.
    const std::int64_t address = refAddress(*in);
    if (address < std::int64_t{stack_.inlineFirst()} || address >= top)
        return nullptr;
    return directElement(in, top, stack_.inlineAt(static_cast<std::uint32_t>(address)));
}

// The value a PUSH or REF operand stands for; null where the form must
// decline.
[[gnu::always_inline]] inline const ScriptVariant *ScriptMachine::operandValue(const Decoded *in, std::int64_t top)
{
    return in->op == PUSH ? in->value : directSlot(in, top);
}
