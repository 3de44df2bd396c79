// Comparisons of any two values (CMPS) in a loop's register code: a
// computed value, a slot, an element, a constant, Len(s) or a character of
// a text on either side. CMPS compares in the left value's type, the right
// one converted to it: integers in the low bits of the left's width,
// doubles approximately. A character on the left meets a text as a text of
// one character and anything else by its code, both as int32.

#include "script/vm/opcode.h"
#include "script/vm/operatorcode.h"
#include "script/vm/scriptmachine.h"

#include <algorithm>
#include <vector>

namespace {

bool integerTag(ScriptVariantType t)
{
    return t >= SVT_INT8 && t <= SVT_UINT64;
}

// The int32 a character on the left of a CMPS meets the constant as: a
// text of one character its code, a text of any other length a number no
// code is (a character inside its text reads as a text of one character),
// a number as it converts. False for other values.
bool charMeets(const ScriptVariant &value, std::int32_t &code)
{
    if (const std::string *text = value.type() == SVT_STRING ? value.stringText(0) : nullptr) {
        code = text->size() == 1 ? static_cast<std::int8_t>((*text)[0]) : INT8_MAX + 1;
        return true;
    }
    if (!value.plainScalarValue())
        return false;
    code = value.toInt32();
    return true;
}

} // namespace

// The lone operands of the form in[from..to) at `pc` that a CMPS takes as
// a side: 1 for a left side, 2 for a right one, 0 for any other
// instruction. Empty where the form holds no CMPS, or instructions other
// than operands and the operations on them.
std::vector<std::int8_t> ScriptMachine::comparedSides(std::int32_t pc, std::int32_t from, std::int32_t to) const
{
    const Decoded *in = &decoded_[static_cast<std::size_t>(pc)];
    std::vector<std::int8_t> sides;
    if (std::none_of(in + from, in + to, [](const Decoded &e) { return e.op == CMPS; }))
        return sides;
    sides.assign(static_cast<std::size_t>(to), 0);
    // Where each value on the stack starts, -1 for a computed one.
    std::vector<std::int32_t> starts;
    for (std::int32_t k = from; k < to;) {
        const Decoded &e = in[k];
        if (e.op == REF || e.op == PUSH) {
            starts.push_back(k);
            k += e.operandLength();
            continue;
        }
        const std::size_t taken = e.op == BINOP || e.op == CMPS ? 2 : e.op == UNOP ? 1 : 0;
        if (taken == 0 || starts.size() < taken)
            return {};
        if (e.op == CMPS) {
            for (std::int32_t side = 0; side < 2; ++side)
                if (const std::int32_t start = starts[starts.size() - 2 + static_cast<std::size_t>(side)]; start >= 0)
                    sides[static_cast<std::size_t>(start)] = static_cast<std::int8_t>(side + 1);
        }
        starts.resize(starts.size() - taken);
        starts.push_back(-1);
        ++k;
    }
    return sides;
}

// The lone operand at `pc`, a side of a CMPS, into `reg` as the compare
// reads it: an integer extended to 64 bits as its slot loads, a double as
// itself; `tag` the type it compares as. A right side's constant is
// converted to the left side's type `left`, as CMPS converts it. A
// character is its code, an int8, on the right; on the left its tag is
// SVT_STRING_CHAR. Bools, narrow integers on the left, floats on the right
// of a character, texts but a constant one there stay with the steps.
bool ScriptMachine::buildComparedSide(LoopRegion &region, std::int32_t pc, std::int32_t formPc, std::int32_t reg,
                                      std::int32_t &temporary, bool right, ScriptVariantType left,
                                      ScriptVariantType &tag)
{
    LoopCode &code = region.code;
    const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
    if (textLengthOperand(pc)) {
        tag = SVT_INT32;
        return buildTextLength(region, pc, formPc, reg);
    }
    if (textCharOperand(pc)) {
        tag = right ? SVT_INT8 : SVT_STRING_CHAR;
        return buildTextChar(region, pc, formPc, reg, temporary);
    }
    if (d.op == PUSH) {
        std::int32_t meets = 0;
        if (right && left == SVT_STRING_CHAR && d.value && charMeets(*d.value, meets)) {
            ScriptVariant value(SVT_INT32);
            value.setPlainScalar(meets, SVT_INT32);
            tag = SVT_INT32;
            return code.constant(reg, value, SVT_INT32);
        }
        if (!right || !d.value || !d.value->plainScalarValue() || left == SVT_STRING_CHAR)
            return false;
        tag = left;
        return left == SVT_FLOAT64 ? code.constant(reg, *d.value, SVT_FLOAT64)
                                   : code.compareConstant(reg, *d.value, left);
    }
    std::int32_t pointer = 0;
    if (d.op != REF || !buildTarget(region, pc, formPc, false, pointer, tag, temporary, reg))
        return false;
    const bool wide = tag == SVT_INT32 || tag == SVT_UINT32 || tag == SVT_INT64 || tag == SVT_UINT64;
    if (tag == SVT_FLOAT64)
        return code.load(reg, pointer, tag, SVT_FLOAT64);
    return (wide || (right && integerTag(tag))) && code.load(reg, pointer, tag, SVT_INT64);
}

// reg := whether reg and reg + 1, values of the types `left` and `right`,
// are equal as CMPS finds them (not equal where `negated`), as a truth of
// 0 or 1; false for types the registers do not compare so.
bool ScriptMachine::buildComparison(LoopCode &code, std::int32_t reg, ScriptVariantType left,
                                    ScriptVariantType right, bool negated, std::int32_t failure)
{
    const std::int32_t op = negated ? OpNotEqual : OpEqual;
    // A character's code and the right side's int32 (charMeets).
    if (left == SVT_STRING_CHAR)
        return integerTag(right) && code.binary(reg, op, SVT_INT32, failure);
    if (left == SVT_INT32 || left == SVT_UINT32 || left == SVT_INT64 || left == SVT_UINT64) {
        // The right value's low bits, as the conversion to the left's type
        // keeps them: registers hold every integer extended to 64 bits.
        const bool narrow = left == SVT_INT32 || left == SVT_UINT32;
        return integerTag(right) && code.binary(reg, op, narrow ? SVT_INT32 : SVT_INT64, failure);
    }
    if (left != SVT_FLOAT64 || (right != SVT_FLOAT64 && !integerTag(right)))
        return false;
    // An integer is widened as its own type converts to a double.
    if (right != SVT_FLOAT64 && !code.widen(reg + 1, right == SVT_UINT64 ? SVT_UINT64 : SVT_INT64))
        return false;
    if (!code.binary(reg, op, SVT_FLOAT64, failure))
        return false;
    code.truthOfDouble(reg);
    return true;
}
