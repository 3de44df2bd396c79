#include "script/vm/codegen/packedcode.h"

#include "script/vm/packednumbers.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

using packednumbers::unzigzag;
using packednumbers::zigzag;

// The first byte of a packed instruction: what follows the opcode.
constexpr std::uint8_t keptHead = 0xff;      // nothing: the next of the kept instructions
constexpr std::uint8_t lineFlag = 0x01;      // the line, less the last one given
constexpr std::uint8_t columnFlag = 0x02;    // the column, less the last one given
constexpr std::uint8_t scopeFlag = 0x04;     // the scope's address
constexpr int operandShift = 3;              // the operand count, bits 3 to 5
constexpr std::uint8_t textsFlag = 0x40;     // the label and the call target, after the operands
constexpr std::uint8_t blockFlag = 0x80;     // the block, less the last one given

// Room for a head, an opcode, three positions, a scope and four operands.
constexpr std::size_t maxPlainBytes = 1 + 5 + 3 * 5 + sizeof(void *) + 4 * 20;
// The first chunk's size, and the largest a chunk grows to; an instruction
// with longer texts is kept as it is.
constexpr std::size_t firstChunkBytes = 64;
constexpr std::size_t maxChunkBytes = 64 * 1024;

std::uint8_t *putNumber(std::uint8_t *at, std::uint64_t value)
{
    packednumbers::putNumber(value, [&at](std::uint8_t b) { *at++ = b; });
    return at;
}

// An operand: an int32 (most of them) as its bits, zigzagged and doubled;
// any other as its tag doubled plus one, then its bits zigzagged.
std::uint8_t *putOperand(std::uint8_t *at, std::uint8_t tag, std::uint64_t bits)
{
    const std::uint64_t z = zigzag(static_cast<std::int64_t>(bits));
    if (tag == SVT_INT32 && z < (std::uint64_t(1) << 63))
        return putNumber(at, z << 1);
    at = putNumber(at, (std::uint64_t(tag) << 1) | 1);
    return putNumber(at, z);
}

std::uint8_t *putText(std::uint8_t *at, const std::string &text)
{
    at = putNumber(at, text.size());
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

class Reader
{
public:
    explicit Reader(const std::uint8_t *at) : m_at(at) {}
    const std::uint8_t *at() const { return m_at; }
    std::uint8_t byte() { return *m_at++; }
    std::uint64_t number() { return packednumbers::readNumber(m_at); }
    std::int64_t signedNumber() { return unzigzag(number()); }
    std::string text() { return packednumbers::readText(m_at); }
    void operand(InstructionOperands &operands)
    {
        const std::uint64_t first = number();
        if (!(first & 1)) {
            operands.pushPlain(SVT_INT32, static_cast<std::uint64_t>(unzigzag(first >> 1)));
            return;
        }
        operands.pushPlain(static_cast<std::uint8_t>(first >> 1), static_cast<std::uint64_t>(signedNumber()));
    }

private:
    const std::uint8_t *m_at;
};

} // namespace

void PackedCode::append(CodeBlock &&code)
{
    take(code);
    std::vector<ScriptInstruction>().swap(code.instructions);
}

void PackedCode::take(CodeBlock &code)
{
    for (ScriptInstruction &in : code.instructions)
        pack(in);
    m_count += code.instructions.size();
    code.instructions.clear();
}

std::uint8_t *PackedCode::room(std::size_t n)
{
    if (m_chunks.empty() || m_chunks.back().size - m_chunks.back().used < n) {
        Chunk chunk;
        chunk.size = m_chunks.empty() ? firstChunkBytes : std::min(maxChunkBytes, 2 * m_chunks.back().size);
        chunk.size = std::max(chunk.size, n);
        chunk.bytes.reset(new std::uint8_t[chunk.size]);
        m_chunks.push_back(std::move(chunk));
    }
    return m_chunks.back().bytes.get() + m_chunks.back().used;
}

void PackedCode::pack(ScriptInstruction &in)
{
    const std::size_t count = in.operands.size();
    const std::size_t textBytes = in.label().size() + in.callTarget().size();
    bool plain = count <= InstructionOperands::inlineCount && textBytes <= maxChunkBytes / 2;
    std::uint8_t tags[InstructionOperands::inlineCount];
    std::uint64_t bits[InstructionOperands::inlineCount];
    for (std::size_t i = 0; plain && i < count; ++i)
        plain = in.operands.plainAt(i, tags[i], bits[i]);
    if (!plain) {
        *room(1) = keptHead;
        ++m_chunks.back().used;
        m_kept.push_back(std::move(in));
        return;
    }
    const bool texts = textBytes > 0;
    std::uint8_t buffer[maxPlainBytes];
    std::uint8_t *at = buffer + 1;
    std::uint8_t head = static_cast<std::uint8_t>((count << operandShift) | (texts ? textsFlag : 0));
    at = putNumber(at, zigzag(in.opcode));
    // A position field is written only where it changed, as its difference.
    const auto putChange = [&](std::int32_t value, std::int32_t &last, std::uint8_t flag) {
        if (value == last)
            return;
        head |= flag;
        at = putNumber(at, zigzag(std::int64_t(value) - last));
        last = value;
    };
    putChange(in.line, m_last.line, lineFlag);
    putChange(in.column, m_last.column, columnFlag);
    putChange(in.block, m_last.block, blockFlag);
    const Scope *scope = in.scope();
    if (scope != m_last.scope) {
        head |= scopeFlag;
        std::memcpy(at, &scope, sizeof scope);
        at += sizeof scope;
        m_last.scope = scope;
    }
    for (std::size_t i = 0; i < count; ++i)
        at = putOperand(at, tags[i], bits[i]);
    buffer[0] = head;
    const std::size_t plainBytes = static_cast<std::size_t>(at - buffer);
    std::uint8_t *out = room(plainBytes + (texts ? 20 + textBytes : 0));
    std::memcpy(out, buffer, plainBytes);
    out += plainBytes;
    if (texts) {
        out = putText(out, in.label());
        out = putText(out, in.callTarget());
    }
    Chunk &chunk = m_chunks.back();
    chunk.used = static_cast<std::size_t>(out - chunk.bytes.get());
}

void PackedCode::unpackInto(std::vector<ScriptInstruction> &out)
{
    out.reserve(out.size() + m_count);
    InstructionListSink list(out);
    unpackInto(list);
}

void PackedCode::unpackInto(InstructionSink &out)
{
    Position last;
    std::size_t kept = 0;
    for (Chunk &chunk : m_chunks) {
        const std::uint8_t *const end = chunk.bytes.get() + chunk.used;
        Reader read(chunk.bytes.get());
        while (read.at() != end) {
            const std::uint8_t head = read.byte();
            if (head == keptHead) {
                out.add(m_kept[kept++]);
                continue;
            }
            ScriptInstruction in;
            in.opcode = static_cast<std::int32_t>(read.signedNumber());
            if (head & lineFlag)
                last.line = static_cast<std::int32_t>(last.line + read.signedNumber());
            if (head & columnFlag)
                last.column = static_cast<std::int32_t>(last.column + read.signedNumber());
            if (head & blockFlag)
                last.block = static_cast<std::int32_t>(last.block + read.signedNumber());
            if (head & scopeFlag) {
                std::uint8_t address[sizeof last.scope];
                for (std::uint8_t &b : address)
                    b = read.byte();
                std::memcpy(&last.scope, address, sizeof address);
            }
            in.setPosition(last.block, last.line, last.column);
            in.setScope(last.scope);
            for (int i = (head >> operandShift) & 7; i > 0; --i)
                read.operand(in.operands);
            if (head & textsFlag) {
                in.setLabel(read.text());
                in.setCallTarget(read.text());
            }
            out.add(in);
        }
        // Each chunk goes once read: the join holds less as it goes.
        chunk = Chunk();
    }
    *this = PackedCode();
}
