#include "script/vm/modulecode.h"

#include "script/vm/packednumbers.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

namespace {

// Writes bytes at `at`, or appends them to `grow`, or only counts them
// while both are null.
struct Writer
{
    std::uint8_t *at = nullptr;
    std::vector<std::uint8_t> *grow = nullptr;
    std::size_t count = 0;
    void byte(std::uint8_t b)
    {
        if (at)
            at[count] = b;
        else if (grow)
            grow->push_back(b);
        ++count;
    }
    void number(std::uint64_t v)
    {
        packednumbers::putNumber(v, [this](std::uint8_t b) { byte(b); });
    }
    // An int32's zigzagged number in the five bytes the largest takes, the
    // top bits of the first four set whatever it is.
    void widest(std::uint64_t v)
    {
        for (int i = 0; i < int32Bytes - 1; ++i, v >>= 7)
            byte(static_cast<std::uint8_t>(v | 0x80));
        byte(static_cast<std::uint8_t>(v));
    }
    static constexpr int int32Bytes = 5;
    // A position part of -1 and up: small ones take a byte.
    void position(std::int32_t v) { number(static_cast<std::uint64_t>(static_cast<std::int64_t>(v) + 1)); }
    // Its length, then its characters.
    void text(const std::string &s)
    {
        number(s.size());
        for (const char c : s)
            byte(static_cast<std::uint8_t>(c));
    }
};

// The number at byte `at`, which moves past it.
std::uint64_t readNumber(const std::uint8_t *bytes, std::size_t &at)
{
    const std::uint8_t *p = bytes + at;
    const std::uint64_t v = packednumbers::readNumber(p);
    at = static_cast<std::size_t>(p - bytes);
    return v;
}

std::int32_t readPosition(const std::uint8_t *bytes, std::size_t &at)
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(readNumber(bytes, at)) - 1);
}

// Signed numbers zigzagged, so that a small negative one (a backward jump,
// a count of -1) takes a byte or two, not five or ten. A 32-bit one's bits
// are zero-extended: flipping the upper half where its sign is set reads
// them as the 64-bit number (the flip undoes itself, so every bits read
// back exactly).
std::uint64_t narrowSigned(std::uint8_t tag, std::uint64_t bits)
{
    const bool narrow = tag == SVT_INT8 || tag == SVT_INT16 || tag == SVT_INT32;
    return narrow && (bits & 0x80000000u) ? bits ^ 0xffffffff00000000u : bits;
}

bool signedTag(std::uint8_t tag)
{
    return tag == SVT_INT8 || tag == SVT_INT16 || tag == SVT_INT32 || tag == SVT_INT64;
}

std::uint64_t zigzag(std::uint8_t tag, std::uint64_t bits)
{
    if (!signedTag(tag))
        return bits;
    return packednumbers::zigzag(static_cast<std::int64_t>(narrowSigned(tag, bits)));
}

std::uint64_t unzigzag(std::uint8_t tag, std::uint64_t v)
{
    return signedTag(tag) ? narrowSigned(tag, static_cast<std::uint64_t>(packednumbers::unzigzag(v))) : v;
}

// The bytes [from, to) moved down to `out`, which moves past them: a few
// at a time, most often none (nothing left out before them).
void moveBytes(std::uint8_t *bytes, std::size_t from, std::size_t to, std::size_t &out)
{
    if (out == from) {
        out = to;
        return;
    }
    while (from < to)
        bytes[out++] = bytes[from++];
}

std::string readText(const std::uint8_t *bytes, std::size_t &at)
{
    const std::uint8_t *p = bytes + at;
    std::string s = packednumbers::readText(p);
    at = static_cast<std::size_t>(p - bytes);
    return s;
}

} // namespace

bool InstructionPack::packable(const ScriptInstruction &in)
{
    std::uint8_t tag = 0;
    std::uint64_t bits = 0;
    if (in.operands.size() > InstructionOperands::inlineCount)
        return false;
    for (std::size_t i = 0; i < in.operands.size(); ++i)
        if (!in.operands.plainAt(i, tag, bits))
            return false;
    return true;
}

template <typename Writer>
bool InstructionPack::put(Writer &w, Context &context, const ScriptInstruction &in, std::size_t *settable)
{
    if (!packable(in)) {
        w.byte(keptWhole << countShift);
        return false;
    }
    // Most instructions move only along their line: the line (as a step
    // from the one before) and the block are written only where they
    // change.
    const bool newLine = in.line != context.line || in.block != context.block;
    const bool newColumn = in.column != context.column;
    const bool rescoped = in.scope() != context.scope;
    // A label or call target is kept as its characters, not as a whole
    // instruction with a block of texts of its own.
    const bool named = !in.label().empty() || !in.callTarget().empty();
    const std::size_t count = std::min(in.operands.size(), InstructionOperands::inlineCount); // packable()
    std::uint8_t tags[InstructionOperands::inlineCount] = {};
    std::uint64_t bits[InstructionOperands::inlineCount] = {};
    for (std::size_t i = 0; i < count; ++i)
        in.operands.plainAt(i, tags[i], bits[i]);
    // Instructions of one opcode mostly repeat the tags of the one before
    // them: a flag then stands for the tags.
    auto &last = context.lastTags[static_cast<std::uint8_t>(in.opcode)];
    const bool sameTags = std::equal(tags, tags + count, last.begin());
    std::copy(tags, tags + count, last.begin());
    w.byte(static_cast<std::uint8_t>((newLine ? lineMoved : 0) | (newColumn ? columnMoved : 0) |
                                     (rescoped ? newScope : 0) | (named ? withTexts : 0) |
                                     (sameTags ? tagsAsBefore : 0) | count << countShift));
    if (newLine) {
        const std::int64_t step = std::int64_t{in.line} - context.line;
        const std::uint64_t steps = (static_cast<std::uint64_t>(step) << 1) ^ (0 - (static_cast<std::uint64_t>(step) >> 63));
        w.number(steps << 1 | (in.block != context.block ? 1 : 0));
        if (in.block != context.block)
            w.position(in.block);
        context.line = in.line;
        context.block = in.block;
    }
    if (newColumn) {
        context.column = in.column;
        w.position(context.column);
    }
    if (rescoped) {
        context.scope = in.scope();
        w.number(reinterpret_cast<std::uintptr_t>(context.scope));
    }
    if (named) {
        w.text(in.label());
        w.text(in.callTarget());
    }
    // The opcode and operands last: thin() leaves them out by cutting the
    // instruction short.
    w.byte(static_cast<std::uint8_t>(in.opcode));
    for (std::size_t i = 0; i < count; ++i) {
        if (!sameTags)
            w.byte(tags[i]);
        if (i == 0 && settable && tags[0] == SVT_INT32) {
            *settable = w.count;
            w.widest(zigzag(tags[0], bits[0]));
            continue;
        }
        w.number(zigzag(tags[i], bits[i]));
    }
    return true;
}

void InstructionPack::pack(std::vector<ScriptInstruction> &code)
{
    clear();
    std::size_t keptCount = 0;
    Writer counter;
    {
        Context context;
        for (const ScriptInstruction &in : code)
            if (!put(counter, context, in))
                ++keptCount;
    }
    // The bytes at their exact size, written once they are counted, before
    // the kept instructions move out.
    auto made = std::make_unique<Block>();
    made->bytes.reset(new std::uint8_t[counter.count]);
    Writer out;
    out.at = made->bytes.get();
    Context context;
    for (const ScriptInstruction &in : code)
        put(out, context, in);
    made->count = static_cast<std::uint32_t>(code.size());
    made->keep(code, keptCount);
    std::vector<ScriptInstruction>().swap(code);
    block_ = std::move(made);
}

void InstructionPack::Builder::add(ScriptInstruction &in)
{
    Writer w;
    w.grow = &bytes_;
    if (!put(w, context_, in))
        kept_.push_back(std::move(in));
    ++count_;
}

std::size_t InstructionPack::Builder::addSettable(ScriptInstruction &in)
{
    std::size_t offset = noOffset;
    Writer w;
    w.grow = &bytes_;
    w.count = bytes_.size();
    if (!put(w, context_, in, &offset))
        kept_.push_back(std::move(in));
    ++count_;
    return offset;
}

bool InstructionPack::setInt32At(std::size_t offset, std::int32_t value)
{
    // Thinning moves the bytes.
    if (!block_ || block_->source || offset == noOffset)
        return false;
    Writer w;
    w.at = block_->bytes.get() + offset;
    w.widest(zigzag(SVT_INT32, static_cast<std::uint32_t>(value)));
    return true;
}

void InstructionPack::Builder::finish(InstructionPack &pack)
{
    pack.clear();
    if (count_ > 0) {
        auto made = std::make_unique<Block>();
        made->bytes.reset(new std::uint8_t[bytes_.size()]);
        std::copy(bytes_.begin(), bytes_.end(), made->bytes.get());
        std::vector<std::uint8_t>().swap(bytes_);
        made->count = static_cast<std::uint32_t>(count_);
        made->keepAll(kept_);
        pack.block_ = std::move(made);
    }
    *this = Builder();
}

void InstructionPack::Block::keep(std::vector<ScriptInstruction> &code, std::size_t n)
{
    if (!n)
        return;
    kept = std::allocator<ScriptInstruction>().allocate(n);
    for (ScriptInstruction &in : code)
        if (!packable(in))
            new (kept + keptCount++) ScriptInstruction(std::move(in));
}

void InstructionPack::Block::keepAll(std::vector<ScriptInstruction> &code)
{
    if (code.empty())
        return;
    kept = std::allocator<ScriptInstruction>().allocate(code.size());
    for (ScriptInstruction &in : code)
        new (kept + keptCount++) ScriptInstruction(std::move(in));
    std::vector<ScriptInstruction>().swap(code);
}

InstructionPack::Block::~Block()
{
    if (!kept)
        return;
    for (std::uint32_t i = 0; i < keptCount; ++i)
        kept[i].~ScriptInstruction();
    std::allocator<ScriptInstruction>().deallocate(kept, keptCount);
}

void InstructionPack::clear()
{
    block_.reset();
}

void InstructionPack::thin(const Source &source)
{
    if (!block_ || block_->source)
        return;
    // In place: no instruction grows, so the bytes written never pass
    // those still to be read.
    std::uint8_t *bytes = block_->bytes.get();
    std::size_t at = 0;
    std::size_t out = 0;
    Tags lastTags{};
    std::array<std::uint8_t, 256> counts{};
    for (std::size_t i = 0; i < block_->count; ++i) {
        const std::size_t start = at;
        const std::uint8_t flags = bytes[at++];
        const std::size_t count = flags >> countShift & countMask;
        if (count == keptWhole) {
            bytes[out++] = flags;
            continue;
        }
        if (flags & lineMoved) {
            if (readNumber(bytes, at) & 1)
                readNumber(bytes, at);
        }
        if (flags & columnMoved)
            readNumber(bytes, at);
        if (flags & newScope)
            readNumber(bytes, at);
        if (flags & withTexts)
            for (int t = 0; t < 2; ++t) {
                const auto length = static_cast<std::size_t>(readNumber(bytes, at));
                at += length;
            }
        const std::size_t opcodeAt = at;
        const std::int32_t opcode = static_cast<std::int8_t>(bytes[at++]);
        std::int32_t given = 0;
        std::uint8_t givenTags[InstructionOperands::inlineCount];
        std::uint64_t givenBits[InstructionOperands::inlineCount];
        // None given leaves `given` unset, whatever the opcode.
        const std::size_t n = source.instructionAt(i, given, givenTags, givenBits);
        bool same = n > 0 && n >= count && given == opcode;
        auto &tags = lastTags[static_cast<std::uint8_t>(opcode)];
        for (std::size_t k = 0; k < count; ++k) {
            if (!(flags & tagsAsBefore))
                tags[k] = bytes[at++];
            const std::uint64_t number = readNumber(bytes, at);
            same = same && tags[k] == givenTags[k] && unzigzag(tags[k], number) == givenBits[k];
        }
        if (!same) {
            moveBytes(bytes, start, at, out);
            continue;
        }
        std::uint8_t &last = counts[static_cast<std::uint8_t>(opcode)];
        const bool counted = last != count;
        last = static_cast<std::uint8_t>(count);
        const std::uint8_t moved = flags & (columnMoved | newScope | lineMoved | withTexts);
        bytes[out++] = static_cast<std::uint8_t>(moved | (counted ? sourcedCounted : sourcedAsBefore) << countShift);
        moveBytes(bytes, start + 1, opcodeAt, out);
        // In the opcode's place, which is read.
        if (counted)
            bytes[out++] = static_cast<std::uint8_t>(count);
    }
    if (out == at)
        return; // nothing the source gives
    std::unique_ptr<std::uint8_t[]> fitted(new std::uint8_t[out]);
    std::copy(bytes, bytes + out, fitted.get());
    block_->bytes = std::move(fitted);
    block_->source = &source;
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
    const std::uint8_t flags = bytes[at_++];
    std::size_t count = flags >> countShift & countMask;
    if (count == keptWhole) {
        out = pack_.block_->kept[kept_++];
        return true;
    }
    std::int32_t opcode = 0;
    std::uint8_t givenTags[InstructionOperands::inlineCount] = {};
    std::uint64_t givenBits[InstructionOperands::inlineCount] = {};
    const bool sourced = count == sourcedAsBefore || count == sourcedCounted;
    if (sourced)
        pack_.block_->source->instructionAt(read_ - 1, opcode, givenTags, givenBits);
    if (flags & lineMoved) {
        const std::uint64_t v = readNumber(bytes, at_);
        const std::uint64_t steps = v >> 1;
        line_ = static_cast<std::int32_t>(line_ + static_cast<std::int64_t>((steps >> 1) ^ (0 - (steps & 1))));
        if (v & 1)
            block_ = readPosition(bytes, at_);
    }
    if (flags & columnMoved)
        column_ = readPosition(bytes, at_);
    if (flags & newScope)
        scope_ = reinterpret_cast<const Scope *>(static_cast<std::uintptr_t>(readNumber(bytes, at_)));
    // Most instructions have no texts: the one read before is then emptied
    // of its operands in place, not made anew.
    if (out.label().empty() && out.callTarget().empty())
        out.operands.clear();
    else
        out = ScriptInstruction();
    out.line = line_;
    out.column = column_;
    out.block = block_;
    out.setScope(scope_);
    if ((flags & withTexts) && texts_) {
        out.setLabel(readText(bytes, at_));
        out.setCallTarget(readText(bytes, at_));
    } else if (flags & withTexts) {
        for (int t = 0; t < 2; ++t)
            at_ += static_cast<std::size_t>(readNumber(bytes, at_));
    }
    if (sourced) {
        std::uint8_t &last = counts_[static_cast<std::uint8_t>(opcode)];
        if (count == sourcedCounted)
            last = bytes[at_++];
        count = last;
    } else {
        opcode = static_cast<std::int8_t>(bytes[at_++]);
    }
    out.opcode = opcode;
    std::array<std::uint8_t, InstructionOperands::inlineCount> &tags = tags_[static_cast<std::uint8_t>(opcode)];
    for (std::size_t i = 0; i < count; ++i) {
        if (sourced) {
            // The tags stay the last of the opcode, as they were packed.
            tags[i] = givenTags[i];
            out.operands.pushPlain(tags[i], givenBits[i]);
            continue;
        }
        if (!(flags & tagsAsBefore))
            tags[i] = bytes[at_++];
        out.operands.pushPlain(tags[i], unzigzag(tags[i], readNumber(bytes, at_)));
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

ModuleCode &ModuleCode::operator=(InstructionPack &&code)
{
    std::vector<ScriptInstruction>().swap(list_);
    pack_ = std::move(code);
    return *this;
}

ModuleCode &ModuleCode::operator=(std::initializer_list<ScriptInstruction> code)
{
    return *this = std::vector<ScriptInstruction>(code);
}

void ModuleCode::pack()
{
    if (thinned())
        unpack();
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
