/*
 * Builds, copies, prints and streams one bytecode instruction. Its last member is a single tagged
 * address: the scope itself or, with the low bit set, an owned heap record of scope, label and
 * call target. The first text that is not empty makes that record through texts(), which carries
 * the scope over, and the getters read from it from then on. Copies clone the record, while moves
 * take the address and leave zero behind. Only the opcode and the operands reach the byte stream.
 */
#include "script/vm/scriptinstruction.h"

#include "core/io/bytestream.h"
#include "script/vm/opcode.h"
#include "script/vm/operatorcode.h"

#include <algorithm>

namespace {

// label() and callTarget() return references, so an instruction without a record needs a string
// that outlives the call; both hand out this one.
const std::string noText;

// A linked module holds one per instruction beside the machine's decoded
// entry, a compile several per statement.
static_assert(sizeof(ScriptInstruction) <= 36, "the instruction stays compact");

} // namespace

ScriptInstruction::ScriptInstruction(std::int32_t op, const std::vector<ScriptVariant> &args)
    : opcode(op), line(-1), column(-1), block(-1), operands(args)
{
}

ScriptInstruction::ScriptInstruction(std::int32_t op, InstructionOperands args)
    : opcode(op), line(-1), column(-1), block(-1), operands(std::move(args))
{
}

ScriptInstruction::ScriptInstruction(const ScriptInstruction &other)
    : opcode(other.opcode), line(other.line), column(other.column), block(other.block), operands(other.operands),
      scopeOrTexts_(other.scopeOrTexts_)
{
    // The member list copied the tagged address as it stood, and two destructors would delete one
    // record. A scope address alone may be shared, as the instruction does not own the scope.
    if (const Texts *t = other.textsOrNull())
        scopeOrTexts_ = reinterpret_cast<std::uintptr_t>(new Texts(*t)) | textsBit;
}

ScriptInstruction &ScriptInstruction::operator=(const ScriptInstruction &other)
{
    // The copy is made first: if an allocation throws, this instruction is still unchanged, and
    // the move after it cannot throw.
    if (this != &other) {
        ScriptInstruction copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ScriptInstruction &ScriptInstruction::operator=(ScriptInstruction &&other) noexcept
{
    if (this != &other) {
        // The old record must go before its only address is overwritten below.
        if (scopeOrTexts_ & textsBit)
            dropTexts();
        opcode = other.opcode;
        column = other.column;
        line = other.line;
        block = other.block;
        operands = std::move(other.operands);
        // The source is left with zero, so its destructor frees nothing.
        scopeOrTexts_ = std::exchange(other.scopeOrTexts_, Address());
    }
    return *this;
}

void ScriptInstruction::setPosition(std::int32_t blockIndex, std::int32_t lineNumber, std::int32_t columnNumber)
{
    // Without the clamp a bit-field would wrap: a column of 600000 in 20 bits would read back as
    // -448576, where it is now kept as 524287.
    block = std::clamp(blockIndex, -1, maxBlock);
    line = std::clamp(lineNumber, -1, maxLine);
    column = std::clamp(columnNumber, -1, maxColumn);
}

void ScriptInstruction::dropTexts()
{
    delete textsOrNull();
    scopeOrTexts_ = 0;
}

const Scope *ScriptInstruction::scope() const
{
    if (const Texts *t = textsOrNull())
        return t->scope;
    return reinterpret_cast<const Scope *>(static_cast<std::uintptr_t>(scopeOrTexts_));
}

void ScriptInstruction::setScope(const Scope *s)
{
    // With a record in place the scope goes into it: overwriting the address would leak the record
    // and lose both texts. A scope's own address must have its low bit clear, or it would be read
    // as a record.
    if (scopeOrTexts_ & textsBit)
        texts().scope = s;
    else
        scopeOrTexts_ = reinterpret_cast<std::uintptr_t>(s);
}

ScriptInstruction::Texts &ScriptInstruction::texts()
{
    if (!(scopeOrTexts_ & textsBit)) {
        auto *t = new Texts;
        // The scope is saved into the record before the address that held it is replaced.
        t->scope = reinterpret_cast<const Scope *>(static_cast<std::uintptr_t>(scopeOrTexts_));
        scopeOrTexts_ = reinterpret_cast<std::uintptr_t>(t) | textsBit;
    }
    return *const_cast<Texts *>(textsOrNull());
}

const std::string &ScriptInstruction::label() const
{
    const Texts *t = textsOrNull();
    return t ? t->label : noText;
}

void ScriptInstruction::setLabel(const std::string &text)
{
    // An empty text makes no record just to say "none", but it is stored where a record exists, so
    // that it clears an earlier label.
    if ((scopeOrTexts_ & textsBit) || !text.empty())
        texts().label = text;
}

const std::string &ScriptInstruction::callTarget() const
{
    const Texts *t = textsOrNull();
    return t ? t->callTarget : noText;
}

void ScriptInstruction::setCallTarget(const std::string &text)
{
    if ((scopeOrTexts_ & textsBit) || !text.empty())
        texts().callTarget = text;
}

std::int32_t ScriptInstruction::operandInt(std::size_t i) const
{
    return i < operands.size() ? operands.toInt32(i) : 0;
}

const ScriptVariant &ScriptInstruction::pushValue() const
{
    return operands.empty() ? ScriptVariant::emptyValue() : operands.whole(0);
}

std::string ScriptInstruction::toText(bool labels) const
{
    std::string t = opcode < 0 ? "?" : opcodeMnemonic(opcode);
    auto n = [this](std::size_t i) { return std::to_string(operandInt(i)); };
    switch (opcode) {
    case BINOP:
        t += " " + std::string(binaryOperatorText(operandInt(0))) + ", type:" + n(1) + ", flags:" + n(2);
        break;
    case UNOP:
        t += " " + std::string(unaryOperatorText(operandInt(0))) + ", type:" + n(1);
        break;
    case MULTO:
        t += " " + std::string(binaryOperatorText(operandInt(0))) + ", type:" + n(1) + ", count:" + n(2);
        break;
    case CALL:
        t += " [" + n(0) + "] (args:" + n(1) + ") -> ret:" + n(2) + ", SL:" + n(3);
        break;
    case CALLX:
        t += " [" + n(0) + "] (args:" + n(1) + ") -> ret:" + n(2);
        break;
    case REF:
        t += " [" + n(0) + "] SL:" + n(1);
        if (operandInt(2) > 1)
            t += " size " + n(2);
        break;
    case REFEX:
    case REFST:
        t += " [" + n(0) + "]";
        break;
    case PUSH: {
        t += " (" + pushValue().toText(labels) + ")";
        if (operandInt(1) > 1)
            t += " *" + n(1);
        break;
    }
    case WRITE:
        t += " size:" + n(0);
        if (operandInt(1) != 0)
            t += " \\n";
        break;
    case MOVS: {
        // Bit 1 marks the left side with "&", bit 2 the right side, and bit 4 picks "@=". Flags 5
        // with a count of 3 give ", &L @= R, size:3".
        const std::int32_t f = operandInt(0);
        t += ", ";
        if (f & 1)
            t += "&";
        t += "L";
        t += (f & 4) ? " @= " : " := ";
        if (f & 2)
            t += "&";
        t += "R";
        if (operandInt(1) > 1)
            t += ", size:" + n(1);
        break;
    }
    case JMP:
    case FJMP:
    case TJMP:
        // The operand is an offset from the jump itself; a negative one brings its own sign.
        if (operandInt(0) > 0)
            t += "+";
        t += n(0);
        break;
    case ADDRF:
        t += " [";
        if (operandInt(0) > 0)
            t += "+";
        t += n(0) + "]";
        break;
    case DEREF:
        t += " size: " + n(0);
        break;
    case IDX:
        t += " [" + n(0) + "]";
        if (operandInt(1) != 0)
            t += ", low:" + n(1);
        break;
    default:
        break;
    }
    if (labels) {
        if (!callTarget().empty())
            t += " GOTO " + callTarget() + ";";
        if (!label().empty())
            t += " @<- " + label() + "; ";
    }
    return t;
}

void ScriptInstruction::writeToByteStream(ByteStream &stream) const
{
    // The low byte is enough: the reader takes it as signed, so -1 is written as 0xff and comes
    // back as -1.
    stream.put8(static_cast<std::uint8_t>(opcode & 0xff));
    // The record holds at most 255 operands; the generator never comes near.
    const std::size_t k = operands.size() < 255 ? operands.size() : 255;
    stream.put8(static_cast<std::uint8_t>(k));
    operands.writeToByteStream(stream, k);
}

bool ScriptInstruction::readFromByteStream(ByteStream &stream)
{
    std::int8_t op = 0;
    std::uint8_t k = 0;
    stream.get8(op).get8(k);
    if (stream.failed())
        return false;
    // The instruction is filled in place: after a false result it may hold the new opcode and only
    // some of the operands. Position, scope and texts are left as they were.
    opcode = op;
    // Every operand takes at least its tag byte.
    if (static_cast<std::ptrdiff_t>(k) > stream.buffer()->readable())
        return false;
    operands.clear();
    for (std::size_t i = 0; i < k; ++i) {
        ScriptVariant v;
        if (!v.readFromByteStream(stream) || stream.failed())
            return false;
        operands.push_back(v);
    }
    return true;
}
