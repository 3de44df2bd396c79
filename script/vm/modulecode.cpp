#include "script/vm/modulecode.h"

#include <utility>

namespace {

// Writes bytes, or only counts them while `at` is null.
struct Writer
{
    std::uint8_t *at = nullptr;
    std::size_t count = 0;
    void byte(std::uint8_t b)
    {
        if (at)
            at[count] = b;
        ++count;
    }
    void number(std::uint64_t v)
    {
        for (; v >= 0x80; v >>= 7)
            byte(static_cast<std::uint8_t>(v | 0x80));
        byte(static_cast<std::uint8_t>(v));
    }
    // A position part of -1 and up: small ones take a byte.
    void position(std::int32_t v) { number(static_cast<std::uint64_t>(static_cast<std::int64_t>(v) + 1)); }
};

std::uint64_t readNumber(const std::uint8_t *bytes, std::size_t &at)
{
    std::uint64_t v = 0;
    for (unsigned shift = 0;; shift += 7) {
        const std::uint8_t b = bytes[at++];
        v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80))
            return v;
    }
}

std::int32_t readPosition(const std::uint8_t *bytes, std::size_t &at)
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(readNumber(bytes, at)) - 1);
}

} // namespace

bool InstructionPack::packable(const ScriptInstruction &in)
{
    std::uint8_t tag = 0;
    std::uint64_t bits = 0;
    if (in.operands.size() > InstructionOperands::inlineCount || !in.label().empty() || !in.callTarget().empty())
        return false;
    for (std::size_t i = 0; i < in.operands.size(); ++i)
        if (!in.operands.plainAt(i, tag, bits))
            return false;
    return true;
}

void InstructionPack::pack(std::vector<ScriptInstruction> &code)
{
    clear();
    std::size_t keptCount = 0;
    const auto write = [&](Writer &w) {
        std::int32_t line = -1;
        std::int32_t column = -1;
        std::int32_t block = -1;
        const Scope *scope = nullptr;
        for (const ScriptInstruction &in : code) {
            w.byte(static_cast<std::uint8_t>(in.opcode));
            if (!packable(in)) {
                w.byte(keptWhole);
                if (!w.at)
                    ++keptCount;
                continue;
            }
            const bool moved = in.line != line || in.column != column || in.block != block;
            const bool rescoped = in.scope() != scope;
            w.byte(static_cast<std::uint8_t>((moved ? newPosition : 0) | (rescoped ? newScope : 0) |
                                             in.operands.size() << countShift));
            if (moved) {
                line = in.line;
                column = in.column;
                block = in.block;
                w.position(line);
                w.position(column);
                w.position(block);
            }
            if (rescoped) {
                scope = in.scope();
                w.number(reinterpret_cast<std::uintptr_t>(scope));
            }
            std::uint8_t tag = 0;
            std::uint64_t bits = 0;
            for (std::size_t i = 0; i < in.operands.size(); ++i) {
                in.operands.plainAt(i, tag, bits);
                w.byte(tag);
                w.number(bits);
            }
        }
    };
    Writer counter;
    write(counter);
    // The bytes at their exact size, written once they are counted, before
    // the kept instructions move out.
    auto made = std::make_unique<Block>();
    made->bytes.reset(new std::uint8_t[counter.count]);
    Writer out;
    out.at = made->bytes.get();
    write(out);
    made->count = code.size();
    made->kept.reserve(keptCount);
    for (ScriptInstruction &in : code)
        if (!packable(in))
            made->kept.push_back(std::move(in));
    std::vector<ScriptInstruction>().swap(code);
    block_ = std::move(made);
}

void InstructionPack::clear()
{
    block_.reset();
}

void InstructionPack::unpackInto(std::vector<ScriptInstruction> &out) const
{
    out.reserve(out.size() + size());
    Reader reader(*this);
    ScriptInstruction in;
    while (reader.next(in))
        out.push_back(std::move(in));
}

bool InstructionPack::Reader::next(ScriptInstruction &out)
{
    if (read_ >= pack_.size())
        return false;
    ++read_;
    const std::uint8_t *bytes = pack_.block_->bytes.get();
    const std::int32_t opcode = static_cast<std::int8_t>(bytes[at_++]);
    const std::uint8_t flags = bytes[at_++];
    if (flags & keptWhole) {
        out = pack_.block_->kept[kept_++];
        return true;
    }
    if (flags & newPosition) {
        line_ = readPosition(bytes, at_);
        column_ = readPosition(bytes, at_);
        block_ = readPosition(bytes, at_);
    }
    if (flags & newScope)
        scope_ = reinterpret_cast<const Scope *>(static_cast<std::uintptr_t>(readNumber(bytes, at_)));
    out = ScriptInstruction();
    out.opcode = opcode;
    out.line = line_;
    out.column = column_;
    out.block = block_;
    out.setScope(scope_);
    for (std::size_t i = flags >> countShift; i > 0; --i) {
        const std::uint8_t tag = bytes[at_++];
        out.operands.pushPlain(tag, readNumber(bytes, at_));
    }
    return true;
}

ModuleCode::ModuleCode(const ModuleCode &other)
{
    *this = other;
}

ModuleCode &ModuleCode::operator=(const ModuleCode &other)
{
    if (this == &other)
        return *this;
    // A copy of a packed module is made unpacked, the other left as it is.
    std::vector<ScriptInstruction> code;
    if (other.packed())
        other.pack_.unpackInto(code);
    else
        code = other.list_;
    return *this = std::move(code);
}

ModuleCode &ModuleCode::operator=(std::vector<ScriptInstruction> code)
{
    pack_.clear();
    list_ = std::move(code);
    return *this;
}

ModuleCode &ModuleCode::operator=(std::initializer_list<ScriptInstruction> code)
{
    return *this = std::vector<ScriptInstruction>(code);
}

void ModuleCode::pack()
{
    // No code takes no room: a new machine allocates nothing for it.
    if (packed() || list_.empty())
        return;
    pack_.pack(list_);
}

void ModuleCode::unpack() const
{
    if (!packed())
        return;
    std::vector<ScriptInstruction> code;
    pack_.unpackInto(code);
    pack_.clear();
    list_ = std::move(code);
}

void ModuleCode::clear()
{
    pack_.clear();
    list_.clear();
}
