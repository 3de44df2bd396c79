#include "script/vm/scriptinstruction.h"

#include "core/io/bytestream.h"
#include "script/vm/opcode.h"
#include "script/vm/operatorcode.h"

std::int32_t ScriptInstruction::operandInt(std::size_t i) const
{
    return i < operands.size() ? operands[i].toInt32() : 0;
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
        const ScriptVariant &v = operands.empty() ? ScriptVariant::emptyValue() : operands[0];
        t += " (" + v.toText(labels) + ")";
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
        if (!callTarget.empty())
            t += " GOTO " + callTarget + ";";
        if (!label.empty())
            t += " @<- " + label + "; ";
    }
    return t;
}

void ScriptInstruction::writeToByteStream(ByteStream &stream) const
{
    stream.put8(static_cast<std::uint8_t>(opcode & 0xff));
    // The record holds at most 255 operands; the generator never comes near.
    const std::size_t k = operands.size() < 255 ? operands.size() : 255;
    stream.put8(static_cast<std::uint8_t>(k));
    for (std::size_t i = 0; i < k; ++i)
        operands[i].writeToByteStream(stream);
}

bool ScriptInstruction::readFromByteStream(ByteStream &stream)
{
    std::int8_t op = 0;
    std::uint8_t k = 0;
    stream.get8(op).get8(k);
    if (stream.failed())
        return false;
    opcode = op;
    // Every operand takes at least its tag byte.
    if (static_cast<std::ptrdiff_t>(k) > stream.buffer()->readable())
        return false;
    operands.resize(k);
    for (auto &v : operands)
        if (!v.readFromByteStream(stream) || stream.failed())
            return false;
    return true;
}
