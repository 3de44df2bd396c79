#include "script/vm/codegen/packedcode.h"

#include <cstring>
#include <utility>

namespace {

// The first byte of a packed instruction.
constexpr std::uint8_t keptFlag = 1;     // the next of the kept instructions
constexpr std::uint8_t placedFlag = 2;   // line, column and block follow
constexpr std::uint8_t scopedFlag = 4;   // the scope follows
constexpr int operandShift = 3;          // the operand count above the flags

class Reader
{
public:
    explicit Reader(const std::uint8_t *at) : m_at(at) {}
    std::uint8_t byte() { return *m_at++; }
    std::uint64_t number()
    {
        std::uint64_t value = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t b = *m_at++;
            value |= std::uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80))
                return value;
        }
    }
    std::int64_t signedNumber()
    {
        const std::uint64_t z = number();
        return static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
    }

private:
    const std::uint8_t *m_at;
};

} // namespace

void PackedCode::putNumber(std::uint64_t value)
{
    while (value >= 0x80) {
        m_bytes.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    m_bytes.push_back(static_cast<std::uint8_t>(value));
}

void PackedCode::putSigned(std::int64_t value)
{
    putNumber((static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
}

void PackedCode::append(CodeBlock &&code)
{
    for (ScriptInstruction &in : code.instructions)
        pack(in);
    m_count += code.instructions.size();
    std::vector<ScriptInstruction>().swap(code.instructions);
}

void PackedCode::pack(ScriptInstruction &in)
{
    const std::size_t count = in.operands.size();
    bool plain = count <= InstructionOperands::inlineCount && in.label().empty() && in.callTarget().empty();
    std::uint8_t tags[InstructionOperands::inlineCount];
    std::uint64_t bits[InstructionOperands::inlineCount];
    for (std::size_t i = 0; plain && i < count; ++i)
        plain = in.operands.plainAt(i, tags[i], bits[i]);
    if (!plain) {
        m_bytes.push_back(keptFlag);
        m_kept.push_back(std::move(in));
        return;
    }
    const bool placed = in.line != m_last.line || in.column != m_last.column || in.block != m_last.block;
    const bool scoped = in.scope != m_last.scope;
    m_bytes.push_back(static_cast<std::uint8_t>((placed ? placedFlag : 0) | (scoped ? scopedFlag : 0) |
                                                (count << operandShift)));
    putSigned(in.opcode);
    if (placed) {
        putSigned(std::int64_t(in.line) - m_last.line);
        putSigned(std::int64_t(in.column) - m_last.column);
        putSigned(std::int64_t(in.block) - m_last.block);
        m_last.line = in.line;
        m_last.column = in.column;
        m_last.block = in.block;
    }
    if (scoped) {
        std::uint8_t address[sizeof in.scope];
        std::memcpy(address, &in.scope, sizeof address);
        m_bytes.insert(m_bytes.end(), address, address + sizeof address);
        m_last.scope = in.scope;
    }
    for (std::size_t i = 0; i < count; ++i) {
        m_bytes.push_back(tags[i]);
        putNumber(bits[i]);
    }
}

void PackedCode::unpackInto(std::vector<ScriptInstruction> &out)
{
    out.reserve(out.size() + m_count);
    Reader read(m_bytes.data());
    Position last;
    std::size_t kept = 0;
    for (std::size_t n = 0; n < m_count; ++n) {
        const std::uint8_t head = read.byte();
        if (head & keptFlag) {
            out.push_back(std::move(m_kept[kept++]));
            continue;
        }
        out.emplace_back();
        ScriptInstruction &in = out.back();
        in.opcode = static_cast<std::int32_t>(read.signedNumber());
        if (head & placedFlag) {
            last.line = static_cast<std::int32_t>(last.line + read.signedNumber());
            last.column = static_cast<std::int32_t>(last.column + read.signedNumber());
            last.block = static_cast<std::int32_t>(last.block + read.signedNumber());
        }
        if (head & scopedFlag) {
            std::uint8_t address[sizeof last.scope];
            for (std::uint8_t &b : address)
                b = read.byte();
            std::memcpy(&last.scope, address, sizeof address);
        }
        in.line = last.line;
        in.column = last.column;
        in.block = last.block;
        in.scope = last.scope;
        for (int i = head >> operandShift; i > 0; --i) {
            const std::uint8_t tag = read.byte();
            in.operands.pushPlain(tag, read.number());
        }
    }
    *this = PackedCode();
}
