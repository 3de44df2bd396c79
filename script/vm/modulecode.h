#pragma once

#include "script/vm/instructionsink.h"
#include "script/vm/scriptinstruction.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// A linked module's instructions held in a few bytes each while the machine
// runs them from its decoded copy: the opcode, the parts of the position
// and the scope that differ from the instruction before, each operand's
// bits in a variable-length number and its tag where it differs from the
// last instruction of that opcode, and a label's or call target's
// characters.
// The few instructions this does not take exactly (an operand held whole,
// more than four) are kept as they are, in order. Reading gives back exactly the
// instructions that were packed, so the byte form and the listing do not
// change.
// Once the machine has decoded the code, its entries hold the opcodes and
// most operands again: thin() then leaves those out and reads them from
// the entries, so that the run holds the code's operands once.
class InstructionPack
{
    // An instruction's first byte: what changed since the instruction
    // before, and its operand count. In the count's place keptWhole marks
    // one kept as it is, and the two sourced kinds one whose opcode and
    // operands the Source gives: their count as the last such instruction
    // of that opcode had it, or in a byte after the texts. The changed parts
    // of the position, the texts, the opcode and the operands follow, in
    // order.
    enum : std::uint8_t {
        columnMoved = 1,
        newScope = 2,
        lineMoved = 4,
        withTexts = 8,
        countShift = 4,
        countMask = 7,
        sourcedAsBefore = 5,
        sourcedCounted = 6,
        keptWhole = 7,
        tagsAsBefore = 0x80
    };
    static_assert(InstructionOperands::inlineCount < sourcedAsBefore, "a packed count is told from the other kinds");
    // Per opcode, the tags of the last instruction of that opcode.
    using Tags = std::array<std::array<std::uint8_t, InstructionOperands::inlineCount>, 256>;
    // What an instruction is packed against: the parts of the one before.
    struct Context
    {
        std::int32_t line = -1;
        std::int32_t column = -1;
        std::int32_t block = -1;
        const Scope *scope = nullptr;
        Tags lastTags{};
    };
    // Writes `in` against `context` and moves it on; false, with only the
    // mark written, for an instruction kept whole. With `settable` given,
    // an int32 operand 0 takes the most bytes its number can, its offset
    // put there, so that setInt32At() can change it in place.
    template <typename Writer>
    static bool put(Writer &w, Context &context, const ScriptInstruction &in, std::size_t *settable = nullptr);

public:
    // What holds an instruction's opcode and plain operands beside the pack
    // (the machine's decoded entries).
    class Source
    {
    public:
        // Instruction i's opcode and its first operands, as plainAt gives
        // them, into `tags` and `bits` (room for inlineCount); the number
        // it gives, 0 where it holds none.
        virtual std::size_t instructionAt(std::size_t i, std::int32_t &opcode, std::uint8_t *tags,
                                          std::uint64_t *bits) const = 0;

    protected:
        ~Source() = default;
    };

    // Packs `code` at its exact size and empties it, its storage freed.
    void pack(std::vector<ScriptInstruction> &code);

    // Packs instructions as they come, with no list of them: the bytes grow
    // as a run of their own (a few bytes an instruction) and are cut to
    // their exact size at the end.
    class Builder final : public InstructionSink
    {
    public:
        void add(ScriptInstruction &in) override;
        // The same for an instruction whose int32 operand 0 is to be set
        // later (a call's callee not known yet): the offset to give
        // setInt32At(), or noOffset where it has no such operand.
        std::size_t addSettable(ScriptInstruction &in);
        std::size_t size() const override { return count_; }
        // The instructions added, into `pack` (what it held goes); this is
        // left empty. No instructions leave `pack` holding none.
        void finish(InstructionPack &pack);

    private:
        Context context_;
        std::vector<std::uint8_t> bytes_;
        std::vector<ScriptInstruction> kept_;
        std::size_t count_ = 0;
    };
    static constexpr std::size_t noOffset = SIZE_MAX;
    // The int32 operand at `offset` (Builder::addSettable) set to `value`,
    // before the code is thinned; false, nothing changed, otherwise.
    bool setInt32At(std::size_t offset, std::int32_t value);
    // Whether this holds packed code (none before pack() or after clear()).
    bool holds() const { return block_ != nullptr; }
    std::size_t size() const { return block_ ? block_->count : 0; }
    // Appends the instructions to `out` in order; this stays as it is.
    void unpackInto(std::vector<ScriptInstruction> &out) const;
    void clear();
    // Leaves out the opcode and operands of each instruction that `source`
    // gives exactly as packed, the bytes at their new size; reading then
    // takes them from `source`, which must stay as it is until clear() or
    // the next pack().
    void thin(const Source &source);
    bool thinned() const { return block_ && block_->source; }

    // Reads the instructions one after another without unpacking them all.
    class Reader
    {
    public:
        // Without texts the label and call target are passed over, read
        // as none: a reader of the operations alone takes no copy of them.
        explicit Reader(const InstructionPack &pack, bool texts = true) : pack_(pack), texts_(texts) {}
        // The next instruction into `out`; false past the last.
        bool next(ScriptInstruction &out);

    private:
        const InstructionPack &pack_;
        const bool texts_;
        std::size_t at_ = 0;
        std::size_t kept_ = 0;
        std::size_t read_ = 0;
        std::int32_t line_ = -1;
        std::int32_t column_ = -1;
        std::int32_t block_ = -1;
        const Scope *scope_ = nullptr;
        Tags tags_{};
        // Per opcode, the count of the last sourced instruction.
        std::array<std::uint8_t, 256> counts_{};
    };

private:
    static bool packable(const ScriptInstruction &in);

    // Out of line, one address in the machine: held only while it runs.
    // Four words: the counts, the bytes, the kept instructions and the
    // source.
    struct Block
    {
        Block() = default;
        Block(const Block &) = delete;
        Block &operator=(const Block &) = delete;
        ~Block();
        // Moves the instructions of `code` that are not packable into `kept`.
        void keep(std::vector<ScriptInstruction> &code, std::size_t count);
        // Moves all of `code` into `kept`.
        void keepAll(std::vector<ScriptInstruction> &code);

        std::uint32_t count = 0; // the byte form counts them in 32 bits
        std::uint32_t keptCount = 0;
        std::unique_ptr<std::uint8_t[]> bytes;
        // The instructions kept whole, in order, at their exact size with
        // no array header.
        ScriptInstruction *kept = nullptr;
        const Source *source = nullptr; // set by thin()
    };
    static_assert(sizeof(Block) == 4 * sizeof(void *), "the block takes no more room for its source");
    std::unique_ptr<Block> block_;
};

// A module's instructions: a vector of them to every reader and writer,
// held packed (InstructionPack) while the machine runs them from its
// decoded copy, so that a linked module does not hold its code twice at
// full size. pack() packs them; any access but size() unpacks them again,
// whole, at their exact size, and they stay so until the next pack(). A
// reference or iterator from an access is valid until then, as a vector's
// is until it changes.
class ModuleCode
{
public:
    using value_type = ScriptInstruction;
    using iterator = std::vector<ScriptInstruction>::iterator;
    using const_iterator = std::vector<ScriptInstruction>::const_iterator;

    ModuleCode() = default;
    ModuleCode(std::vector<ScriptInstruction> code) : list_(std::move(code)) {}
    ModuleCode(std::initializer_list<ScriptInstruction> code) : list_(code) {}
    ModuleCode(const ModuleCode &other);
    ModuleCode &operator=(const ModuleCode &other);
    ModuleCode &operator=(std::vector<ScriptInstruction> code);
    ModuleCode &operator=(std::initializer_list<ScriptInstruction> code);
    // Code packed already (a compile's join), taken as it is. A machine
    // takes it through ScriptMachine::takeCode(), which has it read anew.
    ModuleCode &operator=(InstructionPack &&code);

    std::size_t size() const { return packed() ? pack_.size() : list_.size(); }
    bool empty() const { return size() == 0; }
    // Packed, the instructions held: packing leaves no spare room.
    std::size_t capacity() const { return packed() ? pack_.size() : list_.capacity(); }
    bool packed() const { return pack_.holds(); }
    // Packs the instructions; unchanged when they are packed already or
    // there are none. Thinned code is packed again whole, its source not
    // read afterwards: the call that rebuilds the source comes first.
    void pack();
    // InstructionPack::thin() where the instructions are packed.
    void thin(const InstructionPack::Source &source)
    {
        if (packed())
            pack_.thin(source);
    }
    bool thinned() const { return pack_.thinned(); }

    const std::vector<ScriptInstruction> &list() const
    {
        unpack();
        return list_;
    }
    std::vector<ScriptInstruction> &list()
    {
        unpack();
        return list_;
    }
    operator const std::vector<ScriptInstruction> &() const { return list(); }
    operator std::vector<ScriptInstruction> &() { return list(); }

    const ScriptInstruction &operator[](std::size_t i) const { return list()[i]; }
    ScriptInstruction &operator[](std::size_t i) { return list()[i]; }
    const ScriptInstruction &front() const { return list().front(); }
    ScriptInstruction &front() { return list().front(); }
    const ScriptInstruction &back() const { return list().back(); }
    ScriptInstruction &back() { return list().back(); }
    const ScriptInstruction *data() const { return list().data(); }
    ScriptInstruction *data() { return list().data(); }
    const_iterator begin() const { return list().begin(); }
    const_iterator end() const { return list().end(); }
    iterator begin() { return list().begin(); }
    iterator end() { return list().end(); }

    void push_back(const ScriptInstruction &in) { list().push_back(in); }
    void push_back(ScriptInstruction &&in) { list().push_back(std::move(in)); }
    template <typename... Args> ScriptInstruction &emplace_back(Args &&...args)
    {
        return list().emplace_back(std::forward<Args>(args)...);
    }
    void pop_back() { list().pop_back(); }
    void reserve(std::size_t n) { list().reserve(n); }
    void resize(std::size_t n) { list().resize(n); }
    // Packed code has no spare room: it stays packed.
    void shrink_to_fit()
    {
        if (!packed())
            list_.shrink_to_fit();
    }
    void clear();

    // Each instruction in order, packed or not, nothing unpacked: `visit`
    // gets each as a const reference valid for that call only. Without
    // texts packed instructions come with no label or call target.
    template <typename Visit> void forEach(Visit visit, bool texts = true) const
    {
        if (!packed()) {
            for (const ScriptInstruction &in : list_)
                visit(in);
            return;
        }
        InstructionPack::Reader reader(pack_, texts);
        ScriptInstruction in;
        while (reader.next(in))
            visit(static_cast<const ScriptInstruction &>(in));
    }

    // `change` applied to each instruction in order. Packed code is read and
    // packed again one instruction at a time, never unpacked whole; thinned
    // code comes back packed whole, as from pack(). A machine's code is
    // changed so through ScriptMachine::changeCode(), which has it read anew.
    template <typename Change> void rewrite(Change change)
    {
        if (!packed()) {
            for (ScriptInstruction &in : list_)
                change(in);
            return;
        }
        InstructionPack::Builder out;
        {
            InstructionPack::Reader reader(pack_);
            ScriptInstruction in;
            while (reader.next(in)) {
                change(in);
                out.add(in);
            }
        }
        out.finish(pack_);
    }

private:
    void unpack() const;

    mutable std::vector<ScriptInstruction> list_;
    mutable InstructionPack pack_;
};
