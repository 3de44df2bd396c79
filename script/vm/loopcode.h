#pragma once

#include "core/values/scriptvariant.h"
#include "script/vm/trivialvector.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A hot loop of the script machine translated for the types its slots had on
// entry: register operations on raw scalars, with no type checks inside the
// loop. Stores keep each slot's tag, so the types found on entry hold for as
// long as the loop runs.
//
// The code names its slots by pointer register: the machine fills the first
// registers with the loop's variables on every entry, element operations
// fill the rest. Each statement or test of the loop ends in an operation
// that counts its instructions; an operation that cannot complete as the
// machine's own steps would (division by zero, an element out of its
// bounds or of another type) leaves at the start of its statement, with
// nothing of that statement done, so that the machine runs it again step by
// step and reports what it finds.
class ExternalFunction;

class LoopCode
{
public:
    // Values: integers of every width as 64 bits (sign- or zero-extended
    // from their own type), doubles as doubles, truths as 0 or 1 of the
    // operation's type.
    union Reg {
        std::int64_t i;
        std::uint64_t u;
        double d;
    };
    // Where a reference's field (the element itself, outside records) lies
    // in an array's first element, found on entry, and how far past that
    // it may lie: it must stay within the array's bound and below the stack
    // top the loop runs on. A run keeps the stack where it is (a call that
    // moves it ends the run).
    // A base on a typed run (a width above zero) has no first value: its
    // elements are the run's raw scalars from `raw` on, `width` bytes each,
    // their changed flags from bit `bit` of `changed` on. Either pointer in
    // one word: 32 bytes a base, where each loop depth holds a row of them.
    struct ElementBase
    {
        union {
            ScriptVariant *first = nullptr; // width 0
            unsigned char *raw;             // width above 0
        };
        std::uint32_t span = 0;
        std::uint32_t width = 0;
        std::uint64_t *changed = nullptr;
        std::uint64_t bit = 0;
        bool onRun() const { return width != 0; }
    };
    static_assert(sizeof(ElementBase) == 32, "a base in four words");
    // An element of an array: its base, its index (a pointer register or a
    // constant), the array's low bound and the element size, and the tag
    // every element read or written must have.
    // An index of two int32 slots (a[i * 80 + k]) adds the pair slot's
    // value times pairScale to the index slot's; any constant term has
    // moved the low bound. Summed exactly in 64 bits: where that sum lies
    // within the bounds it is the value the BINOPs give, which wrap only
    // in whole multiples of their width.
    // In 32 bytes, the fields every access reads first: an element's
    // operation finds it with one shift. The pair takes the room of what
    // an index slot leaves unused.
    struct Element
    {
        std::int32_t base = 0;
        std::int32_t indexSlot = -1; // -1: the constant index
        union {
            std::int32_t index = 0;
            std::int32_t pairScale; // beside an index slot
        };
        std::int32_t low = 0;
        std::int32_t stride = 0;
        union {
            std::int32_t indexRegister = -1; // else a value register holds it
            std::int32_t pairSlot;           // where indexInt32 is int32Pair
        };
        std::uint32_t field = 0;          // the offset of the record element's field
        ScriptVariantType tag = SVT_UNDEFINED;
        // The index slot is read as an int32 (int32Slot: an integer of 32
        // or 64 bits, its low half), and a pair slot adds to it
        // (int32Pair); the plain slot's read needs one compare.
        std::uint8_t indexInt32 = 0;
        bool run = false;        // the base is a typed run's
    };
    static_assert(sizeof(Element) == 32, "an element in four words");
    static constexpr std::uint8_t int32Slot = 1;
    static constexpr std::uint8_t int32Pair = 2;
    // Marks the tag of an element base on a typed run, in the tags a
    // loop's code is built for.
    static constexpr std::uint8_t runElements = 0x80;
    static constexpr std::int32_t maxRegisters = 16;
    // Pointer registers past the temporaries for elements found on entry
    // to their loops (fixedElement).
    static constexpr std::int32_t maxFixed = 8;
    // The most instructions one entry runs, so that the counts stay within
    // their width.
    static constexpr std::uint32_t entryBudget = 1u << 30;

    // True for the BINOP operators whose result is a truth.
    static bool truthOperator(std::int32_t op);

    // Starts a build (its storage made on the first) or drops the code.
    void clear();
    std::int32_t size() const { return held_ ? static_cast<std::int32_t>(held_->ops_.size()) : 0; }
    // Room for what a build of that many instructions takes, about an
    // operation for three and a few over, and for that many elements:
    // growing by doubling would hold the old ones and twice their room at
    // once. Called again as the build finds routines to run inline.
    void reserveFor(std::int32_t instructions, std::size_t elements = 0)
    {
        held_->ops_.reserve(static_cast<std::size_t>(instructions / 3 + 4));
        held_->elements_.reserve(elements);
    }
    // Room for that many guards, taken before the first.
    void reserveGuards(std::size_t guards) { held_->guards_.reserve(guards); }
    // The code as it stands, to go back to when a statement built one way
    // turns out to need another.
    struct Mark
    {
        std::size_t ops = 0;
        std::size_t elements = 0;
        TrivialVector<std::int32_t> staged;
    };
    Mark mark() const { return {held_->ops_.size(), held_->elements_.size(), held_->staged_}; }
    void backTo(const Mark &mark);
    // Whether an operation built since `mark` may leave the loop: anything
    // but reading slots and constants and computing in registers, an
    // integer division excepted.
    bool mayLeaveSince(const Mark &mark) const;

    // --- Building (each gives false for what the code cannot hold) --------
    // reg := the slot's value, read for an operation of `type` (an integer
    // type or SVT_FLOAT64).
    bool load(std::int32_t reg, std::int32_t slot, ScriptVariantType tag, ScriptVariantType type);
    bool constant(std::int32_t reg, const ScriptVariant &value, ScriptVariantType type);
    // reg := the constant converted to an integer or truth `tag` as CMPS
    // converts its right side, then extended as a slot of `tag` loads.
    bool compareConstant(std::int32_t reg, const ScriptVariant &value, ScriptVariantType tag);
    // reg := reg op reg+1 (or op the constant `right`), the BINOP of
    // `type`; `pc` is its statement.
    bool binary(std::int32_t reg, std::int32_t op, ScriptVariantType type, std::int32_t pc,
                const ScriptVariant *right = nullptr);
    // The slot := reg, converted to the slot's tag as the machine's plain
    // assignment converts. `truth` says reg holds a comparison's truth.
    bool store(std::int32_t slot, ScriptVariantType target, std::int32_t reg, ScriptVariantType type, bool truth,
               std::int32_t count);
    // x := y between slots as the plain copy does.
    bool copy(std::int32_t target, ScriptVariantType targetTag, std::int32_t source, ScriptVariantType sourceTag,
              std::int32_t count);
    // x := a constant, as the plain copy does.
    bool copyConstant(std::int32_t target, ScriptVariantType targetTag, const ScriptVariant &value,
                      std::int32_t count);
    // x++ or x-- on a slot of its own UNOP type.
    bool step(std::int32_t slot, ScriptVariantType tag, bool up, std::int32_t count);
    // The staged entries the code reads (State::staged): one per pointer
    // register up to the highest an element of a run takes, none without.
    std::int32_t stagedRegisters() const { return held_ ? held_->stagedRegisters_ : 0; }
    // One past the highest pointer register the code may name: the loop's
    // slots, the temporaries its build handed out (noted as they are) and
    // the fixed elements it was built with.
    void notePointerRegisters(std::size_t n)
    {
        held_->pointerRegisters_ = std::max(held_->pointerRegisters_, static_cast<std::uint16_t>(n));
    }
    std::size_t pointerRegisters() const { return held_ ? held_->pointerRegisters_ : 0; }
    // The pointer register `slot` := the element, for reading or writing.
    void element(std::int32_t slot, const Element &element, bool write, std::int32_t pc);
    // The pointer register `slot` := the element, found on entry to the
    // loop whose head statement is at `pc` and kept while it runs: the
    // loop never stores into the element's index slot, and at run time
    // none of the slots and elements of the arrays (element bases) it
    // stores into may be that slot. The element must be a plain scalar, or
    // a text (read through the register).
    void fixedElement(std::int32_t slot, const Element &element, std::int32_t pc, std::int32_t guard);
    // The slots and element bases a loop stores into, once for all of its
    // fixed elements: gives the guard's number.
    std::int32_t guard(std::vector<std::int32_t> storedSlots, std::vector<std::int32_t> storedArrays);
    // The last register := reg, a limit computed on entry to the loop
    // whose head test is at `pc` and read by that test while it runs: as
    // fixedElement, none of the slots and elements the guard names may be
    // `slot`, the limit's operand.
    void keepLimit(std::int32_t reg, std::int32_t slot, std::int32_t pc, std::int32_t guard);
    // The comparing branch at `at` reads the kept limit for its register 0;
    // false for another operation.
    bool readKept(std::int32_t at);
    // Branches when reg's truth is `when` (the target is set later); gives
    // the branching operation.
    std::int32_t branch(std::int32_t reg, bool when, std::int32_t count);
    // Branches when reg and reg+1 as `type` are equal (`when`) or differ;
    // gives the branching operation, -1 for another type.
    std::int32_t branchEqual(std::int32_t reg, ScriptVariantType type, bool when, std::int32_t count);
    // Gives the jumping operation (a step just before takes the jump along).
    std::int32_t jump(std::int32_t count);
    // Leaves the loop at `pc`.
    void exit(std::int32_t pc);
    // Has the machine make call number `call` (of the statement at `pc`);
    // gives the operation.
    std::int32_t call(std::int32_t call, std::int32_t pc);
    // Makes operation `at` (a call) the entry of a function run inline: the
    // machine sets its frame, `steps` instructions counted in the pass, and
    // makes the call as `call` does where it cannot.
    void enterInline(std::int32_t at, std::int32_t steps);
    // The RET at `pc` of the routine running inline for the open call: its
    // frame was never pushed, so there is nothing to pop.
    void returnInline(std::int32_t pc);
    // Has the machine run the statement at `pc` as its own direct form (a
    // statement on texts, which registers do not hold).
    void form(std::int32_t pc);
    // The stack top back where the loop runs, and no call under way, after
    // a statement with a call.
    void restoreTop();
    // reg := the character at index reg of the text in pointer register
    // `slot`, as an int8 number; an index outside it leaves at `pc`.
    void textChar(std::int32_t reg, std::int32_t slot, std::int32_t pc);
    // One level of an element of an array of arrays (a[i][j]): reg := the
    // offsets of the levels before it (none for the first) plus the
    // level's index less its low bound, times its element size. The index
    // is value register `index`, or the int32 in pointer register `slot`
    // where `index` is -1. An index below its low bound, and an offset past
    // int32, leave at `pc`.
    void level(std::int32_t reg, std::int32_t index, std::int32_t slot, std::int32_t low, std::int32_t size,
               bool first, std::int32_t pc);
    // reg := the length of the text in pointer register `slot`, while
    // `function` is bound as Len and the length fits its int32 result
    // (else the loop leaves at `pc`).
    void textLength(std::int32_t reg, std::int32_t slot, std::int32_t function, std::int32_t pc);
    // reg := whether the texts in pointer registers `left` and `right` hold
    // the same bytes, as CMPS compares two texts; a side that holds no text
    // leaves at `pc`.
    void textEqual(std::int32_t reg, std::int32_t left, std::int32_t right, std::int32_t pc);
    // The same with a text constant on the right, which outlives the code
    // (the decoded instructions hold it).
    void textEqualConstant(std::int32_t reg, std::int32_t left, const std::string &right, std::int32_t pc);
    // reg := the function of one real `function` of reg's double, while that
    // function is bound so (else the loop leaves at `pc`, its statement).
    void real(std::int32_t reg, std::int32_t function, std::int32_t pc);
    // reg := reg, an integer of `type`, as a double: an integer value going
    // into double arithmetic.
    bool widen(std::int32_t reg, ScriptVariantType type);
    // reg := a truth held as a double, as 0 or 1 of an integer.
    void truthOfDouble(std::int32_t reg);
    // reg := -reg as UNOP's minus of `type` gives it.
    bool negate(std::int32_t reg, ScriptVariantType type);
    // A branch or jump built before its target: the target is set later.
    void setTarget(std::int32_t at, std::int32_t target, std::int32_t targetPc);
    // Once every target is set, before the joins below: two copies between
    // slots in a row become one operation.
    void joinCopies();
    // Once every target is set: a transfer back to a test of a slot
    // against a constant (a loop's head) makes the test itself.
    void joinTests();
    // Once every target is set: a chain of tests of one slot against
    // constants, each failing into the next (a case statement), becomes one
    // lookup of the slot's value.
    void joinCaseChains();
    // Once every target is set: an operation takes the operand the one
    // before it computed (an expression's last step) from a machine
    // register rather than through memory; where that one may not run just
    // before it, an operation taking the operand from its register comes
    // first.
    void passResults();
    // The operations at their exact room, given back in place.
    void fitOperations() { held_->ops_.shrink_to_fit(); }
    // The code is complete (or dropped, when cleared first): its storage
    // gives back the room its growth left, all of it for no code.
    void fit();

    struct State;
    // The machine's side of the calls the code makes.
    class Calls
    {
    public:
        // Makes call number `call`: gives -1 when the run may go on, else
        // the pc the loop leaves at (the code may then be gone: the run
        // touches nothing of it after that).
        virtual std::int32_t makeCall(std::int32_t call, State &state) = 0;
        // Sets the frame of call number `call`, a function run inline, and
        // opens the call; false, with nothing done, where makeCall must
        // make it.
        virtual bool enterInline(std::int32_t call, State &state) = 0;
        // Runs the direct form at `pc`: the instructions it completed, 0
        // where it declined with nothing done.
        virtual std::int32_t runForm(std::int32_t pc) = 0;

    protected:
        ~Calls() = default;
    };

    // An element of a typed run held as a value while one statement reads
    // or writes it through a pointer register; a write goes back to the
    // run at the statement's store.
    struct Staged
    {
        ScriptVariant value;
        unsigned char *raw = nullptr;
        std::uint64_t *changed = nullptr;
        std::uint64_t bit = 0;
        std::uint32_t width = 0;
    };
    // What a run works on.
    struct State
    {
        ScriptVariant **pointers = nullptr; // the loop's slots, then room for elements and call results
        Staged *staged = nullptr;           // one per pointer register
        const ElementBase *bases = nullptr;
        std::uint64_t layout = 0;     // the stack's layout count on entry: slots have not moved while it holds
        std::int64_t top = 0;         // the stack top the loop runs on
        std::int32_t *machineTop = nullptr;
        std::uint32_t budget = 0;     // instructions the entry may run
        std::uint32_t pass = 0;       // the most instructions between two transfers backwards
        std::uint32_t executed = 0;   // instructions completed so far, calls included
        Calls *calls = nullptr;
        const ExternalFunction *functions = nullptr; // the machine's, as they are after the last call
        std::size_t functionCount = 0;
        // The call whose statement is under way with its routine inline, on
        // a frame of its own, and whether it returned; the statement's end
        // clears it.
        std::int32_t openCall = -1;
        bool callReturned = false;
    };

    // Runs from the first operation until the loop leaves; gives the pc it
    // leaves at and adds the instructions it completed. It leaves at a
    // transfer backwards when another pass could exceed the budget.
    std::int32_t run(State &state) const;

private:
    struct Op;
    Op &addOp(std::uint16_t kind, std::int32_t reg = 0, std::int32_t slot = 0, std::int32_t other = 0,
              std::int32_t count = 0, std::int32_t pc = 0);
    static std::int32_t takesLast(const Op &op);
    // The pcs moved out of the operations (Held::pcs_), and the one of the
    // operation at `at`.
    struct Held;
    static void takePcs(Held &h);
    static std::int32_t pcAt(const Held &h, std::size_t at);
    static std::int32_t givesLast(const Op &op);
    bool storeResult(std::int32_t slot, std::uint16_t store, std::int32_t reg, ScriptVariantType type,
                     std::int32_t count);
    // After a store into pointer register `slot`: an element of a run
    // staged there goes back to the run. Gives true.
    bool writeBack(std::int32_t slot);
    // The number of the element record equal to `element`, a new one where
    // none is.
    std::int32_t elementNumber(const Element &element);
    bool convertingCopy(std::int32_t target, ScriptVariantType targetTag, ScriptVariantType sourceTag,
                        std::int32_t count, const ScriptVariant *constant, std::int32_t source);
    // In five words: an operation the run does not leave at holds no pc
    // of its own once run (Held::pcs_), and a pointer register fits 16
    // bits.
    struct Op
    {
        Op() : kind(0), stores(0), shiftBytes(0) {}
        std::uint16_t kind : 10;
        std::uint16_t stores : 1;     // a BINOP writes its result into a slot, as the store after it would
        std::uint16_t shiftBytes : 3; // that store keeps the result's low 64 - 8 * shiftBytes bits
        std::uint8_t reg = 0;
        std::uint8_t leftRead = 0; // how a BINOP reads its left slot
        std::int16_t left = -1;    // the slot a BINOP reads its left operand from, -1: its register
        std::int16_t slot = 0;     // pointer register
        // The copy's source, a BINOP's operator (the slot its store writes,
        // once it has one), a branch's truth.
        std::int32_t other = 0;
        std::int32_t count = 0; // instructions the operation completes
        // The operation branched to: its index while the code is built,
        // then, from the first run on, the operation itself, so that a
        // taken branch waits on one load only; an element operation's
        // element, a storing operation's mask, from the first run on.
        union {
            std::int32_t target = 0;
            const Op *to;
            const Element *element;
            std::uint64_t keep; // the bits a storing BINOP or negation keeps; a run load's stride
        };
        Reg k{};
        union {
            std::int32_t pc = 0;  // the statement, or the pc left at, while the code is built
            const void *label;    // where the interpreter runs the kind, set on the first run
        };
    };
    static_assert(sizeof(Op) == 40, "an operation in five words");
    // Where a case chain goes for each value from `low` on (the slot's
    // bits less low's, in the slot's width `mask`), with the
    // instructions its tests complete; a value without an entry misses.
    // From the first run on, every entry holds its operation and that
    // operation's label (a miss the miss's) and the lookup's k the table,
    // so that the lookup waits on no arithmetic and its jump on one load.
    struct CaseEntry
    {
        std::int32_t target = -1;
        std::uint32_t count = 0;
        const Op *to = nullptr;
        const void *label = nullptr;
    };
    struct CaseTable
    {
        std::uint64_t low = 0;
        std::uint64_t mask = 0;
        std::vector<CaseEntry> entries;
        CaseEntry miss;
        // The entries' count and first, set with the labels: the lookup
        // then computes no size from the vector's ends.
        std::uint64_t size = 0;
        const CaseEntry *first = nullptr;
    };
    // A slot test a transfer backwards makes: the slot's value (extended
    // from 32 bits for a `shift` of 32) less `base`, in `width`, at most
    // `span` branches to `taken`, else the transfer goes on to its target.
    // A test of the slot a step just stored into takes the value stored.
    // The transfer holds the test's address from the first run on, so
    // that the test is one load away.
    struct SlotTest
    {
        std::int32_t slot = 0;
        std::uint32_t shift = 0;
        std::uint64_t width = 0;
        std::uint64_t base = 0;
        std::uint64_t span = 0;
        std::int32_t taken = 0; // the test's target; its next operation is the transfer's target
        std::uint32_t count = 0;
        const Op *to = nullptr; // the target's operation, set on the first run
        // A test of the kept limit: its range, from the limit up (else up
        // to it), is found by the limit's entry and held in the registers
        // past the limit's; `base` holds the sign bit of the test's type.
        bool kept = false;
        bool fromLimit = false;
    };
    // What a fixed element's index slot must not be.
    struct Guard
    {
        std::vector<std::int32_t> storedSlots;
        std::vector<std::int32_t> storedArrays;
    };
    // What the code holds, in a block of its own made by the first build:
    // the machine keeps a LoopCode for each loop and straight run, most
    // never built or dropped again, and those keep one pointer.
    struct Held
    {
        // Grown and fitted in place where the heap allows (trivialvector.h):
        // a build's growth and its fit would otherwise hold two copies.
        TrivialVector<Op> ops_;
        TrivialVector<Element> elements_;
        std::vector<CaseTable> tables_; // their entries' operations set with the labels
        TrivialVector<SlotTest> tests_; // their targets' operations set with the labels
        std::vector<Guard> guards_;
        // The pointer registers of elements of runs found for writing whose
        // stores are still to be built.
        TrivialVector<std::int32_t> staged_;
        // Each operation's pc, taken from it when the labels take its room
        // and read only where the run leaves: its distance from the lowest
        // in a 16-bit word, or in two where some lies farther (wide).
        std::unique_ptr<std::uint16_t[]> pcs_;
        // One past the highest pointer register an element of a run takes.
        std::int32_t stagedRegisters_ = 0;
        std::int32_t pcBase_ = 0;
        bool widePcs_ = false;
        // Whether the labels and the operations branched to are set: only
        // clear() and new operations reset it, so code is built whole before
        // its first run, never changed after.
        bool threaded_ = false;
        std::uint16_t pointerRegisters_ = 0; // in the record's padding
    };
    // The flag beside the count in one word: a block of 136 bytes, which
    // takes no more of the heap than its tables took in every loop's record.
    static_assert(sizeof(Held) <= 4 * sizeof(std::vector<int>) + 4 * sizeof(TrivialVector<int>) + 8,
                  "the code's block in 17 words");
    std::unique_ptr<Held> held_;
};
