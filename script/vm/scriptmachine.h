#pragma once

#include "core/values/scriptvariant.h"
#include "script/vm/builtinfunction.h"
#include "script/vm/callframe.h"
#include "script/vm/externalfunction.h"
#include "script/vm/externalvariable.h"
#include "script/vm/heldvalue.h"
#include "script/vm/loopcode.h"
#include "script/vm/loopoperands.h"
#include "script/vm/modulecode.h"
#include "script/vm/opcode.h"
#include "script/vm/scriptinstruction.h"
#include "script/vm/slotstack.h"
#include "script/vm/trivialvector.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ByteStream;
class ScriptHostObject;

// The script stack machine: one bytecode module (instructions, module
// variables, external functions, entry), its registration and binding, the
// link check, the static area, the value stack with call frames and the
// interpreter with its stop conditions (instruction limit, breakpoints,
// stepping), traces and dumps.
//
// The compile driver and the generator fill it, the built-in library and the
// run-time value model bind it, the editor and the debugger service run it.
// One thread at a time; no locks. The three streams and bound host storage
// belong to the caller. Run-time problems are reported as lines on the error
// stream and end the run; nothing the module does throws out of run() or
// step(). Copies are independent: bindings into the static area and pointers
// into the stack follow the copy.
class ScriptMachine final : private LoopCode::Calls, private InstructionPack::Source
{
public:
    // Caps that keep a damaged or runaway module bounded.
    static constexpr std::int32_t defaultMaxStackSlots = 1 << 20;
    // The most value slots a script's frame variables may take together:
    // the stack less room for the temporaries of expressions and calls.
    // The code generator refuses a script that declares more, so what it
    // accepts fits the stack unless routines recurse.
    static constexpr std::int32_t maxVariableSlots = defaultMaxStackSlots - (1 << 14);
    static constexpr std::int32_t defaultMaxCallDepth = 100000;

    enum TraceFlag : std::uint32_t {
        TraceInstructions = 0x02,
        TraceStack = 0x04,
        TraceExternals = 0x08,
        TraceStatics = 0x10,
        TraceCalls = 0x20,
        TraceOperations = 0x40,
        // Runs every instruction through the general interpreter: the
        // reference the fast path is compared against.
        TraceGeneral = 0x100,
        // With TraceGeneral: after every instruction the slots above the top
        // are dropped, so a module that reaches past the top fails or reads
        // fresh slots where other runs read what earlier pushes left there.
        // The comparison of the two loops tells such modules by it.
        TraceDropScratch = 0x200
    };

    // --- Settings written directly by the users ---------------------------
    std::uint32_t traceFlags = 0;
    std::int32_t instructionLimit = -1; // per run() call; -1 = none
    std::ostream *errorStream = nullptr;
    std::ostream *outputStream = nullptr;
    std::ostream *traceStream = nullptr;
    bool breakpointsOn = false;
    std::set<std::int32_t> breakpoints;
    bool steppingOn = false;
    std::set<std::int32_t> stepSet;
    bool stepOver = false;
    // While set the machine executes nothing.
    bool halted = false;
    std::int32_t maxStackSlots = defaultMaxStackSlots;
    std::int32_t maxCallDepth = defaultMaxCallDepth;

    // --- The module -----------------------------------------------------------
    // Changes to the instructions take effect at the next link() or reset().
    // Every decode packs them (ModuleCode): the run reads its decoded copy.
    std::int32_t entryPc = 0;
    ModuleCode instructions;
    std::vector<ExternalVariable> variables;
    std::vector<ExternalFunction> functions;

    ScriptMachine();
    ScriptMachine(const ScriptMachine &other);
    ScriptMachine &operator=(const ScriptMachine &other);
    ~ScriptMachine();

    // Empties the module lists, resets, leaves run state 0.
    void clear();
    // pc = entry, main frame only, executed count and stack top 0, state 1.
    void reset();
    // Code packed already (a compile's join) taken as the module's, and
    // `change` applied to each of its instructions, the code kept packed.
    // Either change is read at the next decode: no entries decoded before
    // are taken for code of the same size that stayed packed.
    void takeCode(InstructionPack &&code);
    template <typename Change> void changeCode(Change change)
    {
        instructions.rewrite(change);
        forgetDecoded();
    }

    std::int32_t addVariable(const std::string &name, std::int32_t size, std::uint32_t external);
    std::int32_t addInitializedVariable(const std::string &name, const std::vector<ScriptVariant> &values);
    std::int32_t addFunction(const std::string &name);
    bool hasFunction(const std::string &name) const;

    bool bindFunction(const std::string &name, BuiltinFunction callback);
    // Binds a function of one real: the result slot takes f(the argument
    // read as a double), keeping its own type.
    bool bindRealFunction(const std::string &name, double (*f)(double));
    // Binds Len, a function of one text giving its length as `callback`
    // does: loops read the length themselves while it stays bound so.
    bool bindLengthFunction(const std::string &name, BuiltinFunction callback);
    bool bindFunctionObject(const std::string &name, ScriptHostObject *object);
    bool bindVariable(const std::string &name, const AddressPtr &range, bool rebind = false);
    bool bindVariable(const std::string &name, std::vector<ScriptVariant *> *refs, std::uint32_t first,
                      std::int32_t count = -1, bool rebind = false);
    bool bindVariable(const std::string &name, std::vector<ScriptVariant> *values, std::uint32_t first,
                      std::int32_t count = -1, bool rebind = false);
    void allocateExternals(std::vector<ScriptVariant> &values);

    // Reports unbound functions and variables and size mismatches, then
    // checks the code; every problem is written, false when any.
    bool link();
    bool allocateStatics();

    void run();
    bool step();
    void runtimeError(const std::string &text);
    std::int32_t pc() const { return pc_; }
    std::int32_t runState() const { return runState_; }
    std::uint32_t executedCount() const { return executed_; }
    std::int32_t stackTop() const { return top_; }
    // The storage of the slots, for the tests that pin how it grows and
    // where pointers into it lead.
    const SlotStack &stack() const { return stack_; }
    // Stack slot `i` (below stackTop()) as a value, type, changed flag and
    // all: what the debugger and every comparison of runs read, whatever
    // form the machine keeps the slot in.
    ScriptVariant stackSlot(std::int32_t i) const { return stack_.value(static_cast<std::uint32_t>(i)); }
    // The slots below `count` in order, by stackSlot().
    std::vector<ScriptVariant> stackSlots(std::int32_t count) const;
    const std::vector<ScriptVariant> &statics() const { return statics_; }
    const std::vector<CallFrame> &frames() const { return frames_; }

    // Debugger exchange.
    void setExternals(const ScriptVariant &map);
    void getExternals(ScriptVariant &map) const;
    void getStatics(ScriptVariant &map) const;
    void getStack(ScriptVariant &array) const;

    // Bytecode stream and its hexadecimal text. Reading throws
    // std::domain_error: "format version differs." for another version, a
    // text naming the fault for a broken or unsound module; the module is
    // unchanged then.
    void writeToByteStream(ByteStream &stream) const;
    void readFromByteStream(ByteStream &stream);
    std::string toHexText() const;
    bool fromHexText(const std::string &text);

    void printListing() const;
    std::string profileText() const;

private:
    struct Decoded;
    using DirectRun = std::int32_t (ScriptMachine::*)(const Decoded *);
    // A run as a plain function, the lean loop's call of a form: no member
    // pointer's adjustment and virtual test on every statement.
    using DirectCall = std::int32_t (*)(ScriptMachine &, const Decoded *);
    template <DirectRun Run> static std::int32_t callRun(ScriptMachine &m, const Decoded *in) { return (m.*Run)(in); }
    // A run in the chain of a run with no limit and no breakpoint: it hands
    // over to the next form itself (handOver), so that each form ends in an
    // indirect jump of its own, which the predictor learns per form. Gives
    // 0 when a form declined or a loop broke the chain (loopBreak_), else a
    // positive number. It keeps nothing of its own past its form (executed_
    // counts as before), so that a form's way out to a helper needs no
    // registers saved on its fast way.
    template <DirectRun Run> static std::int32_t chainRun(ScriptMachine &m, const Decoded *in);
    struct DirectEntry
    {
        DirectRun run = nullptr;
        DirectCall call = nullptr;
        DirectCall chain = nullptr;
    };
    template <DirectRun Run> static DirectEntry entry() { return {Run, &callRun<Run>, &chainRun<Run>}; }
    // Every run a decoded entry may name, listed once at start-up (entry 0
    // is none): those directRunFor gives and the few the decode sets itself.
    // The last of them, loopForm, stands again in every slot after it: a
    // loop head's entry names its region by the slot (loopOf).
    static constexpr std::size_t maxDirectRuns = 256;
    static_assert(maxDirectRuns <= 256, "an entry names its run by a byte");
    static const std::array<DirectEntry, maxDirectRuns> directRuns_;
    // Their plain functions alone, one word each: the lean loop's call
    // reads one scaled slot.
    static const std::array<DirectCall, maxDirectRuns> directCalls_;
    // The chain's runs (chainRun); a loop's form there ends the chain when
    // a call inside it broke it, so that the chain reads no flag after
    // every other form.
    static const std::array<DirectCall, maxDirectRuns> chainCalls_;
    static std::int32_t chainLoop(ScriptMachine &m, const Decoded *in);
    // Runs the form at pc_ next if the chain takes it, else gives 1 (an
    // entry without a form runs chainCalls_[0], which does that). An
    // optimised build makes each hand-over a jump (the machine's library
    // asks for sibling calls outside the sanitizer builds, -O1 included),
    // so its chain runs unbounded. The sanitizer builds (instrumented
    // frames, GCC's and clang's) and unoptimised ones nest a native frame
    // per hand-over instead: there a chain returns to the lean loop once
    // executed_ passes chainEnd_ (chainReach past where it started), which
    // bounds the nesting.
    std::int32_t handOver();
    // Sets where a chain starting now returns to the lean loop; a build
    // whose hand-overs are jumps reads no end and stores none.
    void startChain()
    {
        if (!chainUnbounded)
            chainEnd_ = executed_ + chainReach;
    }
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORVEX_CHAIN_NESTS_FRAMES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KORVEX_CHAIN_NESTS_FRAMES 1
#endif
#endif
#if defined(__OPTIMIZE__) && !defined(KORVEX_CHAIN_NESTS_FRAMES)
    static constexpr bool chainUnbounded = true;
#else
    static constexpr bool chainUnbounded = false;
#endif
#undef KORVEX_CHAIN_NESTS_FRAMES
    static constexpr std::uint32_t chainReach = 256;
    static std::uint8_t directIndex(DirectRun run);
    // A decoded entry's direct form as its place in directRuns_: a byte
    // where the member pointer takes sixteen. Reads, tests and compares as
    // the pointer.
    class DirectRef
    {
    public:
        DirectRef() = default;
        DirectRef(DirectRun run) : index_(directIndex(run)) {}
        operator DirectRun() const { return directRuns_[index_].run; }
        explicit operator bool() const { return index_ != 0; }
        bool operator==(DirectRun run) const { return directRuns_[index_].run == run; }
        std::int32_t operator()(ScriptMachine &m, const Decoded *in) const { return directCalls_[index_](m, in); }
        // The run through chainCalls_.
        std::int32_t chained(ScriptMachine &m, const Decoded *in) const { return chainCalls_[index_](m, in); }
        std::uint8_t index() const { return index_; }
        static DirectRef at(std::uint8_t index)
        {
            DirectRef ref;
            ref.index_ = index;
            return ref;
        }

    private:
        std::uint8_t index_ = 0;
    };
    // An instruction with its operands read once (at link or reset). The
    // run reads one per instruction beside the module's own: kept to 16
    // bytes. c shares a word with d (a CALL's level: the decode refuses a
    // level past its byte; a REF's operand length and flag, refLength and
    // refFlag), and b is a byte; an instruction whose b or c does not fit
    // is held whole aside (rare_) and marked wideOperands, which only the
    // general interpreter runs. A WRITE's line, past a byte in most
    // modules, stands in its c (writeLine). A PUSH's value takes the place
    // of a, c and d (a PUSH reads none). The counts of forms (bounded by
    // maxFormLength) and the form's run are a byte each; the marks the run
    // reads share a byte of bits. The form's kind and type, which only the
    // decode and the loops' build read, stand in the c of the form's last
    // instruction, which reads none (formMarks). The loop a head starts is
    // told by its form's run (loopOf).
    // Four-byte aligned: the value's address is read unaligned (packed),
    // which costs nothing on the targets built for; the union says so
    // (aligned), so that c and d are read as one word and one byte.
    struct Decoded
    {
        union __attribute__((packed, aligned(4))) {
            struct
            {
                std::int32_t a;
                std::int8_t d;
                std::int32_t c : 24; // the word's upper three bytes, read with one shift
            };
            // PUSH's operand 0; read only where op is PUSH (elsewhere a, c, d)
            const ScriptVariant *value;
        };
        std::int8_t b = 0;
        std::uint8_t op = 0;    // the opcode; unknownOpcode for one outside the set
        std::uint8_t span = 0;   // the most instructions the direct form executes
        // The direct form's instructions, the most slots its single steps
        // stack, and where its value starts (assignment) or its CMPS
        // stands (comparison).
        std::uint8_t formLength = 0;
        std::uint8_t formDepth = 0;
        std::uint8_t formSplit = 0;
        // The direct form starting here, if any (scriptmachinedirect.cpp).
        DirectRef direct;
        // The byte of bits ends with pushKind, which the call form jumps
        // on as the byte (scriptmachinecallform.cpp).
        bool plainSlot : 1;      // a REF of one slot whose bound cannot exclude it
        bool jumpAfter : 1;      // the statement form also takes the JMP after it
        bool returnAfter : 1;    // the statement form also runs the RET after it or its jump
        bool callResult : 1;     // a PUSH of the result slot of a call a FormRealCalls makes in registers
        bool textLength : 1;     // a PUSH that starts a Len(s) operand of four instructions
        // The kind of a call form's push starting here (PushKind), told
        // apart once at the decode.
        std::uint8_t pushKind : 3;
        Decoded()
            : a(0), d(1), c(0), plainSlot(false), jumpAfter(false), returnAfter(false), callResult(false),
              textLength(false), pushKind(0)
        {
        }
        // A REF's d: the instructions of the operand it starts (a slot, a
        // field through ADDRFs, an element through an index and IDX) in
        // the low bits, its pointer's flag in the top one.
        static constexpr std::uint8_t refFlagBit = 0x80;
        std::int32_t refLength() const { return static_cast<std::uint8_t>(d) & ~refFlagBit; }
        bool refFlag() const { return (static_cast<std::uint8_t>(d) & refFlagBit) != 0; }
        void setRefLength(std::int32_t length)
        {
            d = static_cast<std::int8_t>((static_cast<std::uint8_t>(d) & refFlagBit) | length);
        }
        // The instructions of the operand starting here: a REF's, four for
        // a Len(s), else one.
        std::int32_t operandLength() const
        {
            return op == REF ? refLength() : textLength ? 4 : 1;
        }
    };
    // The bounds of the operands a decoded entry holds.
    static constexpr std::int32_t maxEntryC = (1 << 23) - 1;
    static constexpr std::int32_t minEntryC = -(1 << 23);
    // An instruction held whole beside its entry, for operands past the
    // entry's bounds.
    struct WideEntry
    {
        std::int32_t pc = 0;
        std::int32_t a = 0;
        std::int32_t b = 0;
        std::int32_t c = 0;
        std::int32_t d = 0;
        std::uint8_t op = 0;
        const ScriptVariant *value = nullptr; // a PUSH's
    };
    // The operands the general step reads where an entry keeps them
    // elsewhere than the instruction does.
    static bool refFlagOf(const Decoded &in) { return in.refFlag(); }
    static bool refFlagOf(const WideEntry &in) { return in.d != 0; }
    static std::int32_t writeLine(const Decoded &in) { return in.c; }
    static std::int32_t writeLine(const WideEntry &in) { return in.b; }
    // A call form's pushes that its loop does in place, each of a slot of
    // a level the display holds: a plain constant; a plain slot's value
    // (REF, DEREF); a plain slot plus or minus a lint constant (n - 1); a
    // lone REF (a var argument, or the target the call's result goes to).
    // PushStep adds the constant, PushStepDown subtracts it.
    // Any other push (an operation chain, a field or element, a level past
    // the display) goes the general way. The CALL that ends a call form is
    // marked PushCall, PushCallOuter for a routine of a level the display
    // does not hold.
    enum PushKind : std::uint8_t {
        PushGeneral,
        PushConstant,
        PushValue,
        PushStep,
        PushRef,
        PushCall,
        PushCallOuter,
        PushStepDown
    };
    // Opcodes as the decoded copy holds them: one outside the set, and an
    // instruction whose operands are not numbers or do not fit the entry.
    static constexpr std::uint8_t unknownOpcode = 0xff;
    static constexpr std::uint8_t badOperands = 0xfe;
    static constexpr std::uint8_t wideOperands = 0xfd;
    enum DirectForm : std::int32_t {
        FormNone,
        FormAssign,
        FormCopy,
        FormTest,
        FormTruth,
        FormCompare,
        FormEqual,
        FormStep,
        FormJump,
        FormCall,
        FormReturn,
        FormAppend,
        FormRealCalls
    };
    static_assert(sizeof(Decoded) == 16 && FormRealCalls < 16 && PushStepDown < 8,
                  "a decoded entry's kinds fit its bits, and the entry its 16 bytes");
    static constexpr std::int32_t maxFormLength = 32;
    // The most instructions of a statement a loop runs in steps.
    static constexpr std::int32_t maxSteppedLength = 4 * maxFormLength;
    // The marks of the form starting at `in`: its kind (DirectForm), its
    // BINOPs' type (-1 for none) and whether they mix it with double. The
    // c of the form's last instruction holds them, a MOVS, POP, jump or
    // RET, which reads no c; a CALL ends a call form, and is FormCall when
    // it is the form itself.
    static bool holdsMarks(std::uint8_t op)
    {
        constexpr std::uint32_t ops = 1u << MOVS | 1u << POP | 1u << JMP | 1u << FJMP | 1u << TJMP | 1u << RET;
        return op < 32 && ((ops >> op) & 1);
    }
    static std::int32_t formMarks(const Decoded &in)
    {
        if (in.formLength == 0)
            return 0;
        const Decoded &last = (&in)[in.formLength - 1];
        if (last.op == CALL)
            return in.op == CALL ? FormCall : FormNone;
        return holdsMarks(last.op) ? last.c : 0;
    }
    // operandLength of a direct form's operand, a REF or a PUSH of one
    // instruction (the forms leave Len(s) to the loops).
    static std::int32_t formOperand(const Decoded &in) { return in.op == REF ? in.refLength() : 1; }
    static std::int32_t formOf(const Decoded &in) { return formMarks(in) & 15; }
    static std::int32_t formTypeOf(const Decoded &in) { return ((formMarks(in) >> 4) & 63) - 1; }
    static bool mixedOf(const Decoded &in) { return (formMarks(in) >> 10) & 1; }
    // Writes the marks where formMarks reads them (formLength set); false
    // when the form's last instruction holds none or holds another's.
    static bool setFormMarks(Decoded &in, std::int32_t form, std::int32_t type, bool mixed)
    {
        Decoded &last = (&in)[in.formLength - 1];
        const std::int32_t marks = form | (type + 1) << 4 | (mixed ? 1 << 10 : 0);
        if (form == FormCall && &last == &in && in.op == CALL && type < 0 && !mixed)
            return true;
        if (!holdsMarks(last.op) || (last.c != 0 && last.c != marks))
            return false;
        last.c = marks;
        return true;
    }
    static constexpr std::int32_t maxFormDepth = 16;
    // A decoded entry's counts are bytes.
    // The most lean steps one lean form runs.
    static constexpr std::int32_t maxLeanRun = 64;
    static_assert(2 * maxFormLength + 8 < Decoded::refFlagBit && maxLeanRun < 0xff && maxFormDepth + 2 < 0xff,
                  "the counts of a form or run fit the decoded entry's bytes");
    static constexpr std::int32_t maxLoopMisses = 16;
    // The most loops and straight runs a module translates: their number
    // fits the heads' table (rare_). Code past them runs untranslated.
    static constexpr std::size_t maxLoopRegions = (1 << 13) - 1;
    // The fewest statements a straight run is translated for.
    static constexpr std::int32_t minStraightStatements = 3;
    // The most times a straight run is built again for new tags.
    static constexpr std::int32_t maxStraightRebuilds = 4;
    // The most passes a loop a straight run holds runs in steps, waiting
    // for the run's code, before it builds code of its own; the most of
    // them before the run's code is built.
    static constexpr std::int32_t maxHeldWaits = 32;
    static constexpr std::int32_t maxWaitsBeforeRun = 8;
    // The most loop entries under way at once; deeper ones run their forms.
    static constexpr std::size_t maxLoopDepth = 64;
    // The fewest instructions of its own per call a loop that calls
    // routines from its stepped statements is translated with.
    static constexpr std::int32_t minOwnPerCall = 10;
    // The most slots and arrays a loop's code is built for.
    static constexpr std::size_t maxLoopOperands = 64;
    static_assert(maxLoopOperands + LoopCode::maxRegisters + LoopCode::maxFixed <= INT8_MAX,
                  "a built loop's operand and register numbers fit a byte");
    // A statement x := f(arguments) or x := [operands] op f(arguments) [op
    // operands] with one CALLX of one result, its arguments values: a loop
    // runs it as register code around the call.
    struct CallShape
    {
        std::int32_t length = 0;
        std::int32_t callPc = 0;
        std::int32_t resultPc = 0;           // the PUSH of the result slot
        std::vector<std::int32_t> pointers;  // the target's REF, then the operand REFs before the result
        std::vector<std::int32_t> arguments; // each argument's PUSH, or its REF before a DEREF
        std::int32_t type = -1;              // the BINOPs' type; -1: x := f(arguments)
        // A procedure call statement: its arguments are whatever lean
        // instructions push them, and the machine's own steps run it whole
        // unless they are plain (procedureArguments) and its routine runs
        // inline.
        bool procedure = false;
        // Per argument: a var argument (or a record passed whole), the REF
        // of a loop variable whose pointer the frame takes.
        std::vector<std::uint8_t> references;
        bool anyReference() const { return std::find(references.begin(), references.end(), 1) != references.end(); }
    };
    // A call statement of a loop as built: the pointer registers of its
    // pointers and arguments (-1: a PUSH) and of the result slot.
    struct LoopCall
    {
        std::int32_t statement = 0;
        CallShape shape;
        std::vector<std::int32_t> pointerSlots;
        std::vector<std::uint32_t> fieldShifts; // the ADDRF offsets after each pointer's REF
        std::vector<std::int32_t> argumentSlots;
        std::int32_t resultPointer = 0;
        ScriptVariantType resultTag = SVT_UNDEFINED;
        // A routine run inline: the pointer register of its frame's first
        // slot.
        std::int32_t calleeFirst = -1;
        // A stepped statement: where its steps end (a test's jump, which
        // the code takes), -1 for a call.
        std::int32_t steppedEnd = -1;
        // The frame such a routine runs on (result, then arguments), written
        // to the stack only when the loop leaves before the statement ends.
        std::vector<ScriptVariant> frame;
        // Per frame slot of a function run inline: the loop variable its
        // argument reads where the routine never stores into that slot (its
        // register then points at the variable, with nothing copied), -1
        // where the slot is a copy.
        std::vector<std::int32_t> aliases;
        // Such a routine's entry as the build finds it: the stack slots its
        // statement takes if the loop leaves inside (its pointers and
        // frame), and each frame slot's source register, read in place or
        // copied, or (-1) its value before the call: the result's initial
        // value or a constant argument, the PUSH's own operand.
        struct FrameSource
        {
            std::int32_t slot = 0;
            std::int32_t from = -1;
            const ScriptVariant *value = nullptr;
        };
        std::uint32_t stackSlots = 0;
        std::vector<FrameSource> reads;
        std::vector<FrameSource> copies;
        std::vector<FrameSource> references; // a procedure's var arguments
    };
    // While a routine's forms are built inline: its frame's slots (result,
    // then arguments) by pointer register and tag, and its scope level. A
    // var argument's slot holds a pointer: its collapsing REF stands for
    // the loop variable in `targets` (-1 for other slots).
    struct InlineFrame
    {
        std::int32_t first = 0;
        std::vector<ScriptVariantType> tags;
        std::vector<std::int32_t> targets;
        std::int32_t level = 0;
        // The call, whose var arguments' fields the routine reaches.
        const CallShape *shape = nullptr;
    };
    // A loop made of direct forms only, run as register code (loopcode.h)
    // once the types of its slots are known. The code is built for the tags
    // the slots had on the entry that built it and kept while later entries
    // find the same tags.
    // Its scalars come first, together, so that no padding falls between
    // them: the machine holds one per loop and straight run, most never
    // built.
    struct LoopRegion
    {
        std::int32_t head = 0;
        std::int32_t end = 0;   // one past its last instruction
        std::int32_t depth = 0; // the most slots a form's single steps stack
        // The head test whose limit its loop's entry keeps, -1 for none.
        std::int32_t keptTest = -1;
        // Entries under way: a routine called from the loop may enter it
        // again, and the code it runs must not be rebuilt meanwhile.
        std::int32_t active = 0;
        std::int16_t misses = 0; // entries in a row that ran nothing (up to maxLoopMisses)
        // A loop of the main part that no backward jump encloses: entered
        // once a run, it keeps no code once the main part has passed it.
        bool once = false;
        // The pointer registers its code names (LoopCode::pointerRegisters),
        // at hand for the entry's one check of its depth's room.
        std::uint8_t pointerRegisters = 0;
        // A loop a straight run holds: that run, and the passes it waited.
        std::int32_t heldBy = -1;
        // The instructions of the routines run inline, with their RETs: a
        // pass runs each at most once.
        std::int32_t inlined = 0;
        DirectRef fallback; // the head's own direct form
        std::uint8_t waits = 0;
        bool built = false;
        bool usable = false;
        // With places kept: each array's values lie in its REF's own slots
        // in a level's frame, inline, as the build found them.
        bool elementsPlaced = false;
        // A straight run (no loop): its operands are found on its second
        // entry, and its code is built on the third.
        bool straight = false;
        std::uint8_t entries = 0;
        std::uint8_t rebuilds = 0; // builds for tags that changed since the last
        // The operands' tables, in one block. Per instruction from head its
        // slot or element takes a byte, as the code is built only for loops
        // of at most maxLoopOperands: in a larger one the numbers past a
        // byte are kept but never read.
        LoopOperands tables;
        // The element reads found on entry to their loops, by their pcs
        // (at most LoopCode::maxFixed): the nth takes the nth pointer
        // register past the temporaries. Read only while building.
        TrivialVector<std::int32_t> fixed;
        TrivialVector<std::uint8_t> tags;    // the tags the code was built for
        // Where each slot operand lies, for an entry that finds them all
        // from the display (places found at the build; empty where some
        // operand needs the general search).
        struct Place
        {
            std::uint32_t level;
            std::int32_t address;
        };
        TrivialVector<Place> places;
        std::vector<LoopCall> calls;
        LoopCode code;
        // The most instructions a pass runs.
        std::int32_t pass() const { return end - head + inlined; }
    };
    struct ProfileEntry
    {
        std::uint32_t count = 0;
        std::uint64_t nanoseconds = 0;
    };

    void decode();
    void readInstructions();
    // The entries left as for no code (the end marker alone), so that the
    // next decode reads the code anew.
    void forgetDecoded();
    // The decoded entries as the packed code's source: the run holds the
    // opcodes and operands they took once (ModuleCode::thin()).
    std::size_t instructionAt(std::size_t i, std::int32_t &opcode, std::uint8_t *tags,
                              std::uint64_t *bits) const override;
    void thinCode() { instructions.thin(*this); }
    // The function of that name no bind has taken yet.
    ExternalFunction *unboundFunction(const std::string &name);
    bool stepChecked();
    // On an entry or on an instruction held whole (WideEntry).
    template <typename Entry> bool execute(const Entry &in);
    bool fail(const std::string &text);
    bool underflow();
    bool jumpOutside(std::int64_t target);
    bool needSlots(std::int64_t n) { return (n >= 0 && n <= top_) || underflow(); }
    ScriptVariant &pushSlot()
    {
        // One compare for the top being inside the inline part and below its
        // end, as the plain stack's compare with its end was.
        ScriptVariant *slot = stack_.inlineHeld(static_cast<std::uint32_t>(top_));
        if (__builtin_expect(slot != nullptr, 1)) {
            ++top_;
            return *slot;
        }
        return pushOutside();
    }
    ScriptVariant &pushOutside();
    // The n slots under the top (the first's address) where the stack's
    // inline part holds them all, null otherwise (fewer than n slots
    // included): one compare, as the check of n slots on the stack was.
    ScriptVariant *topSlots(std::int32_t n)
    {
        const std::int64_t first = std::int64_t{top_} - n;
        return first >= std::int64_t{stack_.inlineFirst()} ? stack_.inlineAt(static_cast<std::uint32_t>(first))
                                                             : nullptr;
    }
    // PUSH of a count: the copies in one fill after at most one reallocation.
    void pushCopies(const ScriptVariant &value, std::int32_t count);
    // Room for `need` slots and `margin` more, in one reallocation and never
    // past maxStackSlots unless `need` is: a vector's doubling would hold
    // twice a large array's slots, and both copies while it moves them.
    void growStack(std::size_t need, std::size_t margin);
    bool jumpTo(std::int64_t target)
    {
        if (target < 0 || target > static_cast<std::int64_t>(instructions.size()))
            return jumpOutside(target);
        pc_ = static_cast<std::int32_t>(target);
        return true;
    }
    bool atEnd() const
    {
        // The decoded copy, not the instructions: the loop stays on one array.
        return static_cast<std::uint32_t>(pc_) >= static_cast<std::uint32_t>(codeSize_) ||
               decoded_[static_cast<std::size_t>(pc_)].op == EXIT || halted;
    }
    // The RET at `i`, or the one the JMP at `i` goes to; -1 for none.
    std::int64_t returnOf(std::size_t i) const
    {
        if (i >= static_cast<std::size_t>(codeSize_))
            return -1;
        const Decoded &d = decoded_[i];
        const std::int64_t at = d.op == JMP ? static_cast<std::int64_t>(i) + d.a : static_cast<std::int64_t>(i);
        return at >= 0 && at < codeSize_ && decoded_[static_cast<std::size_t>(at)].op == RET ? at : -1;
    }
    // run()'s loop when nothing traces or steps; with Stops it stops at the
    // breakpoints and leaves out every form that could pass one.
    template <bool Stops> bool runPlain(std::int64_t &steps);
    // The breakpoint marks of the decoded code (stops_), remade when the set
    // or the code changed.
    void markStops();
    bool stopsAt(std::int32_t pc) const { return (stops_[static_cast<std::size_t>(pc)] & stopHere) != 0; }
    bool formPassesStop(std::int32_t pc) const { return (stops_[static_cast<std::size_t>(pc)] & stopInside) != 0; }
    // One instruction of the lean loop when its operands are plain scalars
    // and pointers and nothing can fail; false, with nothing changed, when
    // execute() must run it.
    bool plainStep(const Decoded &in);
    template <std::int32_t Op> bool plainOp(const Decoded &in);
    bool runMove(ScriptVariant *s, bool byPointer);
    std::int32_t leanForm(const Decoded *in);
    // Jump: the MOVS is followed by a JMP to the RET. T and Op: the
    // BINOP before it, a sum or difference of T (void: none); the decode
    // gives any other BINOP to resultSteps.
    template <bool Jump, typename T = void, std::int32_t Op = -1> std::int32_t resultForm(const Decoded *in);
    template <bool Jump> [[gnu::noinline]] std::int32_t resultSteps(const Decoded *in);
    // The result forms and steps, each listed once (directRuns_); the run
    // of the result statement at `in` that returns at `span`.
    static constexpr std::size_t resultRunCount = 12;
    static std::array<DirectEntry, resultRunCount> resultRuns();
    static DirectEntry resultRunFor(const Decoded *in, bool jump);
    // Whether `run` is one of them (listed in a row from resultIndex_),
    // and with a jump.
    static const std::uint8_t resultIndex_;
    static bool resultRun(DirectRef run, bool *jump = nullptr)
    {
        const unsigned at = unsigned{run.index()} - unsigned{resultIndex_};
        if (jump)
            *jump = at >= resultRunCount / 2;
        return at < resultRunCount;
    }
    // The direct forms: a whole statement or test on scalar slots in one
    // go, its value held in registers. Each gives how many instructions it
    // executed; 0 with nothing changed when any condition of the plain forms
    // fails, and the instructions then run one by one. The lean loop runs a
    // form only with room on the stack for its single steps' pushes.
    void decodeDirectForms();
    static DirectEntry directRunFor(std::int32_t form, std::int32_t type, bool binaryOnly, std::int32_t op = -1);
    // The test of one comparison whose operands the decode settled
    // (testSettledForm); none where it does not apply.
    static DirectEntry settledTestFor(std::int32_t type, std::int32_t op, bool constant);
    // The same for x := y + z and x := y - z (own: y is x) and for x := y.
    static DirectEntry settledAssignFor(std::int32_t type, std::int32_t op, bool own, bool constant);
    static DirectEntry settledCopyFor(bool constant, bool returns = false);
    // The same for a slot compared with a constant of `type` (CMPS).
    static DirectEntry settledEqualFor(std::int32_t type);
    // The settled form for the decoded statement or test at `in`; none
    // where its operands are not settled.
    DirectEntry settledRun(const Decoded *in) const;
    // The stack address of a REF the decode found shown (plainSlot, a level
    // the display holds); where SettledBound holds it, its slot is
    // settledAt(it), as shownSlot() finds it.
    std::int64_t settledAddress(const Decoded &ref) const
    {
        return std::int64_t{display_[static_cast<std::uint32_t>(ref.b) & (displayLevels - 1)]} + ref.a;
    }
    // The settled forms' bound: the slots of the stack's inline part below
    // the top. With Span, for forms of more than one slot, their count from
    // the part's first slot (0 where the top lies below it) is taken once,
    // and each slot is then checked against both ends in one unsigned
    // compare; a form of one slot compares it with each end.
    template <bool Span> struct SettledBound
    {
        std::int64_t first;
        std::int64_t top;
        std::uint64_t span = 0;
        explicit SettledBound(const ScriptMachine &m) : first(m.stack_.inlineFirst()), top(m.top_)
        {
            if (Span) {
                const std::int64_t count = top - first;
                span = count > 0 ? static_cast<std::uint64_t>(count) : 0;
            }
        }
        bool holds(std::int64_t address) const
        {
            if constexpr (Span)
                return static_cast<std::uint64_t>(address - first) < span;
            return address >= first && address < top;
        }
    };
    ScriptVariant &settledAt(std::int64_t address) const
    {
        return *stack_.inlineAt(static_cast<std::uint32_t>(address));
    }
    ScriptVariant *directSlot(const Decoded *in, std::int64_t top);
    ScriptVariant *directElement(const Decoded *in, std::int64_t top, ScriptVariant *slot);
    // Whether `pointer` designates, i slots past its offset, a slot of the
    // stack that a typed run holds; `at` is that slot's number.
    bool inRun(const ScriptVariant &pointer, std::uint32_t i, std::uint32_t &at)
    {
        at = pointer.pointerOffset() + i;
        return pointer.pointsInto(&stack_) && at < stack_.size() && !stack_.held(at);
    }
    // The slot below `limit` a var parameter's pointer designates on the
    // stack, when that slot is no pointer itself and the top piece holds
    // it; null otherwise.
    ScriptVariant *stackTarget(const ScriptVariant &pointer, std::int64_t limit)
    {
        const std::uint32_t at = pointer.pointerOffset();
        if (!pointer.pointsInto(&stack_) || at >= limit)
            return nullptr;
        ScriptVariant *target = stack_.inlineHeld(at);
        return target && target->type() != SVT_POINTER ? target : nullptr;
    }
    // The value a pointer designates, for the lean steps: a slot of the
    // stack where its top piece holds it (null where not), directTarget()
    // for other containers.
    ScriptVariant *plainTarget(const ScriptVariant &pointer)
    {
        if (!pointer.pointsInto(&stack_))
            return pointer.directTarget();
        return stack_.inlineHeld(pointer.pointerOffset());
    }
    // directSlot for a REF of one slot whose bound cannot exclude it
    // (plainSlot). A var parameter: the collapsing REF pushes the caller's
    // pointer, which the statement then reads or writes through; one to a
    // live slot that is no pointer itself is that slot.
    ScriptVariant *plainRefSlot(const Decoded &in, std::int64_t top)
    {
        ScriptVariant *slot = inlineSlotBelow(refAddress(in), top);
        if (!slot || slot->type() != SVT_POINTER || !in.refFlag())
            return slot;
        return stackTarget(*slot, top);
    }
    // The slot a plainSlot REF of a level the display holds designates in
    // the stack's inline part below `top` (which may lie below that part),
    // with nothing called; null for any other REF, which the forms then
    // find their own way.
    ScriptVariant *shownSlot(const Decoded &ref, std::int64_t top) const
    {
        if (!ref.plainSlot || static_cast<std::uint32_t>(ref.b) >= displayLevels)
            return nullptr;
        return inlineSlotBelow(std::int64_t{display_[static_cast<std::size_t>(ref.b)]} + ref.a, top);
    }
    // The slot at `address` where the stack's inline part holds it below
    // `top`, null otherwise.
    ScriptVariant *inlineSlotBelow(std::int64_t address, std::int64_t top) const
    {
        return address >= std::int64_t{stack_.inlineFirst()} && address < top
                   ? stack_.inlineAt(static_cast<std::uint32_t>(address))
                   : nullptr;
    }
    // plainRefSlot for the loops' entries, wherever a value holds the slot:
    // variables pushed before a typed run lie in a block of values below
    // the inline part. A var parameter's pointer leads to its target.
    ScriptVariant *heldRefSlot(const Decoded &in, std::int64_t top)
    {
        std::int64_t address = refAddress(in);
        ScriptVariant *slot = address >= 0 && address < top ? stack_.held(static_cast<std::uint32_t>(address)) : nullptr;
        if (slot && slot->type() == SVT_POINTER && in.refFlag() && slot->pointsInto(&stack_)) {
            address = slot->pointerOffset();
            slot = address < top ? stack_.held(static_cast<std::uint32_t>(address)) : nullptr;
        }
        return slot && slot->type() != SVT_POINTER ? slot : nullptr;
    }
    // The function of one real bound at `index`, null for none.
    double (*realFunction(std::int32_t index) const)(double)
    {
        return static_cast<std::size_t>(index) < functions.size() ? functions[static_cast<std::size_t>(index)].real
                                                                  : nullptr;
    }
    ScriptVariant *loopSlot(const Decoded *in, std::int64_t top);
    const ScriptVariant *operandValue(const Decoded *in, std::int64_t top);
    template <typename T>
    bool evaluate(const Decoded *in, std::int32_t from, std::int32_t to, std::int64_t top, HeldValue<T> *values,
                  std::int32_t &depth);
    template <typename T> bool readOperand(const Decoded *in, std::int64_t top, HeldValue<T> &out);
    template <typename T> bool binary(const Decoded *in, std::int64_t top, HeldValue<T> &out, std::int32_t op = -1);
    template <typename T> std::int32_t assignForm(const Decoded *in);
    template <typename T, std::int32_t Op = -1> std::int32_t assignBinaryForm(const Decoded *in);
    template <typename T, std::int32_t Op> [[gnu::noinline]] std::int32_t assignOperands(const Decoded *in);
    template <typename T, std::int32_t Op = -1> std::int32_t testBinaryForm(const Decoded *in);
    template <typename T, std::int32_t Op> [[gnu::noinline]] std::int32_t testOperands(const Decoded *in);
    template <typename T, std::int32_t Op, bool Constant> std::int32_t testSettledForm(const Decoded *in);
    template <typename T, bool Constant, bool Span>
    bool settledRead(const Decoded &operand, const SettledBound<Span> &bound, T &out);
    template <typename T, std::int32_t Op, bool Own, bool Constant> std::int32_t assignSettledForm(const Decoded *in);
    // Returns: the decode found the RET after it (returnAfter).
    template <bool Constant, bool Returns = false> std::int32_t copySettledForm(const Decoded *in);
    // The run that also returns in place of `run`, for a form the decode
    // marked returnAfter; `run` itself where none does.
    static DirectRun returningRun(DirectRun run);
    std::int32_t copyForm(const Decoded *in);
    template <bool Returns = false>
    std::int32_t copyScalar(const Decoded *in, ScriptVariant &target, const ScriptVariant &value);
    [[gnu::noinline]] std::int32_t copyOperands(const Decoded *in);
    std::int32_t appendForm(const Decoded *in);
    template <typename T> std::int32_t testForm(const Decoded *in);
    std::int32_t equalForm(const Decoded *in);
    template <typename T> std::int32_t equalSettledForm(const Decoded *in);
    // Inline: the statement forms that end a routine return in the same
    // step.
    std::int32_t returnForm(const Decoded *) { return returnFrom(top_) ? 1 : 0; }
    // The RET's step from a call whose results lie below `top`; false with
    // nothing changed where the single step must run it, the main frame's
    // RET included (its results lie above any top: CallFrame::mainResults).
    bool returnFrom(std::int64_t top)
    {
        const CallFrame &f = frames_.back();
        const std::int64_t kept = std::int64_t{f.base} + f.resultCount;
        if (top < kept)
            return false;
        pc_ = f.returnPc;
        top_ = static_cast<std::int32_t>(kept);
        popFrame();
        return true;
    }
    // A statement that ran `done` instructions, leaving the stack at `top`,
    // followed by its routine's RET (at retPc(), read only where it is
    // not taken): returnForm's step in the same go where it applies, pc_
    // and top_ written once.
    template <typename RetPc> std::int32_t leaveRoutine(std::int32_t done, std::int32_t top, RetPc retPc)
    {
        if (returnFrom(top))
            return done + 1;
        pc_ = retPc();
        top_ = top;
        return done;
    }
    // finish() for a form the decode marked returnAfter.
    // Its span, the form with its jump and the RET, is what a return
    // executes: the jump is read only where the return is not taken.
    std::int32_t finishReturn(const Decoded *in)
    {
        return leaveRoutine(in->span - 1, top_,
                            [&] { return pc_ + in->formLength + (in->jumpAfter ? in[in->formLength].a : 0); });
    }
    // A call statement's pushes and its CALL (scriptmachinecallform.cpp):
    // formSplit is the number of pushes.
    void decodeCallForms();
    // Chain: the form in the chain of forms (chainCalls_), handing over to
    // the next one itself, so that the chain makes no call of it.
    template <bool Chain = false> std::int32_t callFrameForm(const Decoded *in);
    static std::int32_t callFrameChain(ScriptMachine &m, const Decoded *in);
    // A lone CALL, its arguments left by other forms or steps.
    std::int32_t callForm(const Decoded *in);
    [[gnu::noinline, gnu::cold]] std::int32_t callFrameRoom(const Decoded *in);
    // The frame check of the call forms: the frames have room for one
    // more below maxCallDepth. One compare for both the depth and the
    // capacity while maxCallDepth stays as it was.
    bool frameRoomKept() const
    {
        return reinterpret_cast<std::uintptr_t>(frames_.data() + frames_.size()) <
                   reinterpret_cast<std::uintptr_t>(frameLimit_) &&
               maxCallDepth == frameLimitDepth_;
    }
    [[gnu::noinline, gnu::cold]] bool makeFrameRoom();
    template <bool Shown> std::int32_t enterCall(const Decoded *in, const Decoded &call, std::int32_t frameTop);
    [[gnu::noinline]] std::int32_t generalPushes(const Decoded *in);
    const Decoded *generalPush(const Decoded *at, std::int64_t top, ScriptVariant &slot);
    [[gnu::noinline]] const Decoded *elementPush(const Decoded *at, std::int64_t top, ScriptVariant &slot);
    std::int32_t branchTo(const Decoded &jump, bool condition, std::int32_t done);
    // The loops (scriptmachineloop.cpp).
    void decodeLoops();
    // Without operands it only tells whether the code is such a loop.
    bool findLoop(std::int32_t head, std::int32_t last, LoopRegion &region, bool operands = true) const;
    std::int32_t loopTile(std::int32_t pc) const;
    std::int32_t forwardTile(std::int32_t pc) const;
    bool findCall(std::int32_t pc, CallShape &shape) const;
    bool findProcedureCall(std::int32_t pc, CallShape &shape) const;
    bool procedureArguments(std::int32_t pc, CallShape &shape) const;
    std::int32_t inlineProcedure(std::int32_t pc, CallShape &shape) const;
    std::int32_t procedureCall(std::int32_t index, LoopCode::State &state);
    // Statements without a form a loop runs in the machine's steps
    // (scriptmachineloopstep.cpp).
    std::int32_t steppedLength(std::int32_t pc, std::int32_t *callPc = nullptr) const;
    bool jumpsInto(std::int32_t pc, std::int32_t end) const;
    std::int32_t steppedStatement(std::int32_t index, LoopCode::State &state);
    bool runSteps(std::int32_t end, std::uint32_t &steps);
    bool stepsTo(std::int32_t end, LoopCode::State &state);
    // Runs `run(steps)` inside the running loop's pass: its steps counted
    // in the pass (in the machine's count as well when it throws), a
    // failure breaking the loop off as an error.
    template <typename Run> bool countedRun(LoopCode::State &state, Run &&run)
    {
        std::uint32_t steps = 0;
        bool ok = false;
        try {
            ok = run(steps);
        } catch (...) {
            executed_ += state.executed + steps;
            throw;
        }
        state.executed += steps;
        if (!ok)
            loopBreak_ = loopFailed_ = true;
        return ok;
    }
    bool callFromLoop(std::int32_t back, LoopCode::State &state, bool &anyStore, bool chained = false);
    void chainRoutine(std::int32_t back, std::uint32_t &steps);
    bool loopSlotsKept(const LoopCode::State &state);
    std::int32_t findValueCalls(std::int32_t pc, std::vector<std::int32_t> *resultPushes = nullptr) const;
    std::int32_t loopCall(std::int32_t index, LoopCode::State &state);
    bool enterInline(std::int32_t index, LoopCode::State &state) override;
    void prepareInlineEntry(LoopCall &call) const;
    std::size_t writeCallSlots(const LoopCall &call, const LoopCode::State &state, std::size_t base,
                               std::size_t count, const ScriptVariant *values);
    void settleInlineCall(LoopCall &call, const LoopCode::State &state);
    std::int32_t inlineRoutine(const CallShape &shape) const;
    std::int32_t referencedField(const CallShape &shape, std::int32_t pc, std::uint32_t &field) const;
    std::int32_t inlineTile(std::int32_t pc) const;
    std::int32_t makeCall(std::int32_t call, LoopCode::State &state) override;
    std::int32_t runForm(std::int32_t pc) override;
    bool textStatement(std::int32_t pc) const;
    const ScriptVariant &callValue(const LoopCall &call, const LoopCode::State &state, std::size_t i) const;
    bool runRoutine(std::int32_t back, std::size_t frames, std::uint32_t budget, std::uint32_t &steps,
                    bool &anyStore);
    std::int32_t loopForm(const Decoded *in);
    // The head of a straight run no entry runs any more back to its own
    // form, where no other region starts there.
    void releaseHead(const LoopRegion &region);
    std::int32_t runLoop(LoopRegion &region, std::uint32_t budget);
    void dropHeldLoops(const LoopRegion &run);
    void dropPassedLoops();
    static void dropCode(LoopRegion &region);
    void keepPlaces(LoopRegion &region, ScriptVariant *const *found, const LoopCode::ElementBase *bases) const;
    bool findPlaces(const LoopRegion &region, ScriptVariant **found, std::int64_t top) const;
    bool findPlacedElements(const LoopRegion &region, LoopCode::ElementBase *bases, std::int64_t top) const;
    bool findSlots(const LoopRegion &region, ScriptVariant **found, std::uint8_t *tags, std::int64_t top);
    bool findElements(const LoopRegion &region, LoopCode::ElementBase *bases, std::uint8_t *tags, std::int64_t top);
    bool buildLoop(LoopRegion &region);
    bool buildForm(LoopRegion &region, std::int32_t pc, std::vector<std::pair<std::int32_t, std::int32_t>> &targets,
                   bool realCallsInRegisters = true);
    bool buildStepped(LoopRegion &region, std::int32_t pc, std::vector<std::pair<std::int32_t, std::int32_t>> &targets);
    std::int32_t joinedOperand(std::int32_t pc) const;
    bool buildEqual(LoopRegion &region, std::int32_t pc, std::int32_t &temporary,
                    std::vector<std::pair<std::int32_t, std::int32_t>> &targets);
    std::int32_t buildTextEqual(LoopRegion &region, std::int32_t pc, std::int32_t &temporary);
    bool buildCompared(LoopRegion &region, std::int32_t pc, std::int32_t formPc, std::int32_t reg,
                       std::int32_t &temporary, ScriptVariantType &type);
    bool buildTextLength(LoopRegion &region, std::int32_t pc, std::int32_t formPc, std::int32_t reg);
    std::vector<std::int8_t> comparedSides(std::int32_t pc, std::int32_t from, std::int32_t to) const;
    bool buildComparedSide(LoopRegion &region, std::int32_t pc, std::int32_t formPc, std::int32_t reg,
                           std::int32_t &temporary, bool right, ScriptVariantType left, ScriptVariantType &tag);
    static bool buildComparison(LoopCode &code, std::int32_t reg, ScriptVariantType left, ScriptVariantType right,
                                bool negated, std::int32_t failure);
    bool buildInline(LoopRegion &region, LoopCall &call, std::int32_t returnPc, std::int32_t temporary,
                     std::vector<std::pair<std::int32_t, std::int32_t>> &targets);
    bool buildOperand(LoopRegion &region, std::int32_t pc, std::int32_t formPc, std::int32_t reg,
                      std::int32_t type, std::int32_t &temporary, bool *boolean = nullptr);
    bool buildTarget(LoopRegion &region, std::int32_t pc, std::int32_t formPc, bool plain, std::int32_t &pointer,
                     ScriptVariantType &tag, std::int32_t &temporary, std::int32_t reg = 0);
    bool buildIndex(LoopRegion &region, std::int32_t pc, std::int32_t idxPc, std::int32_t formPc, std::int32_t reg,
                    std::int32_t &temporary);
    bool elementShape(const LoopRegion &region, std::int32_t pc, LoopCode::Element &e, bool &computed) const;
    // The IDXs of the element operand at `pc`, one a level of its array of
    // arrays: a level's index lies past the IDX before it (the REF, for
    // the first).
    std::vector<std::int32_t> elementLevels(std::int32_t pc) const;
    // The offset of the element of an array of arrays at `pc` into `reg`,
    // level by level; its constant indices are elementShape's.
    bool buildLevels(LoopRegion &region, std::int32_t pc, std::int32_t formPc, std::int32_t reg,
                     std::int32_t &temporary);
    bool sameOperand(std::int32_t pc, std::int32_t other) const;
    struct FixedLoop;
    std::vector<FixedLoop> planFixedElements(LoopRegion &region) const;
    static std::int32_t routineOperand(const LoopRegion &region, std::int32_t pc);
    std::int32_t routineElement(const LoopRegion &region, std::int32_t ref, std::uint32_t field) const;
    // Whether two REFs start elements of one base.
    static bool sameBase(const Decoded &ref, const Decoded &other)
    {
        return other.a == ref.a && other.b == ref.b && other.c == ref.c && other.refFlag() == ref.refFlag();
    }
    static std::int32_t fixedRegister(const LoopRegion &region, std::int32_t pc);
    bool buildTextChar(LoopRegion &region, std::int32_t pc, std::int32_t formPc, std::int32_t reg,
                       std::int32_t &temporary);
    // Whether the REF at `pc` starts an array element: base, index, IDX.
    bool elementOperand(std::int32_t pc) const
    {
        const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
        return d.op == REF && d.operandLength() >= 3 && decoded_[static_cast<std::size_t>(pc) + 1].op != ADDRF &&
               !textCharOperand(pc);
    }
    // Whether the REF at `pc` starts an element of one level whose index is
    // one operand: base, index, IDX, then its field's ADDRFs, if any.
    bool simpleElement(std::int32_t pc) const
    {
        const Decoded *d = &decoded_[static_cast<std::size_t>(pc)];
        const std::int32_t length = d->operandLength();
        if (d->op != REF || length < 3 || d[1].op == ADDRF || d[2].op != IDX)
            return false;
        return std::all_of(d + 3, d + length, [](const Decoded &e) { return e.op == ADDRF; });
    }
    // Whether the REF at `pc` starts a character of a text: text, index,
    // IDX_ST.
    bool textCharOperand(std::int32_t pc) const
    {
        const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
        return d.op == REF && d.operandLength() >= 3 &&
               decoded_[static_cast<std::size_t>(pc + d.operandLength() - 1)].op == IDX_ST;
    }
    // Whether the PUSH at `pc` starts Len(s) read as one operand (its
    // result's PUSH, REF s, DEREF, CALLX).
    bool textLengthOperand(std::int32_t pc) const
    {
        const Decoded &d = decoded_[static_cast<std::size_t>(pc)];
        return d.op == PUSH && d.operandLength() > 1;
    }
    // The IDX of the element operand at `pc`, and the offset of the field
    // its ADDRFs after it reach.
    std::int32_t indexAt(std::int32_t pc, std::uint32_t *field = nullptr) const
    {
        std::int32_t at = pc + decoded_[static_cast<std::size_t>(pc)].operandLength() - 1;
        std::uint32_t sum = 0;
        for (; decoded_[static_cast<std::size_t>(at)].op == ADDRF; --at)
            sum += static_cast<std::uint32_t>(decoded_[static_cast<std::size_t>(at)].a);
        if (field)
            *field = sum;
        return at;
    }
    std::int32_t finish(const Decoded *in);
    // The stack index a REF designates (frame base of its scope level plus
    // its address).
    std::int64_t refAddress(const Decoded &in) const
    {
        return static_cast<std::int64_t>(levelBase(in.b)) + in.a;
    }
    // The base of the innermost frame of scope level `level`, the main
    // frame's where none has it. Levels the display holds are one look-up
    // however deep the recursion; any other level walks the frames.
    std::int32_t levelBase(std::int32_t level) const
    {
        if (static_cast<std::uint32_t>(level) < displayLevels)
            return display_[static_cast<std::size_t>(level)];
        return walkedBase(level);
    }
    // levelBase by walking the frames, the general interpreter's reference.
    std::int32_t walkedBase(std::int32_t level) const
    {
        const CallFrame *frame = &frames_.back();
        const CallFrame *first = frames_.data();
        while (frame != first && frame->scopeLevel != level)
            --frame;
        return frame->base;
    }
    // The frame is put together in registers and stored once, each field
    // written a single time (a frame made in place is cleared first).
    void pushFrame(std::int32_t results, std::int32_t returnPc, std::int32_t base, std::int32_t level)
    {
        if (__builtin_expect(frames_.size() == frames_.capacity(), 0))
            growFrames();
        placeFrame(results, returnPc, base, level);
    }
    // pushFrame where the frames have room for one more (the call form
    // makes it before its pushes, where no value is yet held across the
    // growth's call). Shown: the caller knows the display holds `level`.
    template <bool Shown = false>
    void placeFrame(std::int32_t results, std::int32_t returnPc, std::int32_t base, std::int32_t level)
    {
        std::int32_t shadowed = 0;
        if (Shown || static_cast<std::uint32_t>(level) < displayLevels) {
            std::int32_t &entry = display_[static_cast<std::size_t>(level)];
            shadowed = entry;
            entry = base;
        }
        // The caller made room: the place is not looked for again.
        if (frames_.size() == frames_.capacity())
            __builtin_unreachable();
        frames_.push_back(CallFrame{results, returnPc, base, level, shadowed});
    }
    // Whether another frame would pass maxCallDepth.
    bool callDepthReached() const
    {
        // As addresses: where the frame past maxCallDepth would start,
        // against the frames' end (no subtraction of their start).
        const auto start = reinterpret_cast<std::intptr_t>(frames_.data());
        const auto end = reinterpret_cast<std::intptr_t>(frames_.data() + frames_.size());
        return start + std::intptr_t{maxCallDepth} * static_cast<std::intptr_t>(sizeof(CallFrame)) <= end;
    }
    // Past 128 frames an eighth more, as the stack grows (before, up to 16
    // more): a deep recursion's frames end near its deepest, where doubling
    // left up to half of them unused.
    [[gnu::noinline]] void growFrames()
    {
        const std::size_t n = frames_.size();
        frames_.reserve(n + std::max(n / 8, std::min<std::size_t>(n, 16)));
        frameLimit_ = nullptr;
    }
    void popFrame()
    {
        const CallFrame &frame = frames_.back();
        if (static_cast<std::uint32_t>(frame.scopeLevel) < displayLevels)
            display_[static_cast<std::size_t>(frame.scopeLevel)] = frame.shadowed;
        frames_.pop_back();
    }
    // setPointer's bound for a REF to `offset`: count -1 is the whole stack,
    // 0 wraps below the offset.
    template <typename Entry> std::uint32_t refMaxOffset(const Entry &in, std::uint32_t offset) const
    {
        return offset + (in.c == -1 ? static_cast<std::uint32_t>(stack_.size()) : static_cast<std::uint32_t>(in.c)) - 1;
    }
    // refMaxOffset for the direct forms: they keep every slot they use below
    // the top, which bounds a REF to the whole stack, so its bound is open.
    static std::uint32_t directBound(const Decoded &in, std::uint32_t offset)
    {
        return in.c == -1 ? UINT32_MAX : offset + static_cast<std::uint32_t>(in.c) - 1;
    }
    // The general steps' helpers take the operands they read, from an
    // entry or from an instruction held whole alike.
    bool moveOrCompare(std::int32_t flags, std::int32_t n, bool compare);
    std::string boundsText(std::int32_t size, std::int32_t low, std::int32_t high, const ScriptVariant &pointer,
                           std::int64_t index) const;
    bool callExternal(std::int32_t index, std::int32_t args, std::int32_t results);
    void write(std::int32_t n, std::int32_t line);
    void traceAfterStep();
    void dumpSlots(const char *title, const std::vector<ScriptVariant> &values, std::int32_t count,
                   std::int32_t base) const;
    void dumpStack() const;
    void dumpStatics() const;
    void dumpExternals() const;
    void dumpCalls() const;
    void copyFrom(const ScriptMachine &other);
    std::int32_t frameBase() const { return frames_.back().base; }

    std::int32_t runState_ = 0;
    std::int32_t pc_ = 0;
    std::uint32_t executed_ = 0;
    std::int32_t top_ = 0;
    SlotStack stack_;
    // The code's deepest stack (StackDepth) from the entry it was read
    // for (deepestEntry_), read again at a decode unless the code stayed
    // packed since.
    std::int64_t deepestStack_ = -1;
    std::vector<ScriptVariant> statics_;
    std::vector<CallFrame> frames_;
    // Where the call form's check of the frames stops: their capacity or
    // maxCallDepth, whichever comes first, taken as maxCallDepth stood
    // then (frameLimitDepth_). Null takes it anew: set so wherever the
    // frames may move.
    const CallFrame *frameLimit_ = nullptr;
    std::int32_t frameLimitDepth_ = 0;
    // Per scope level below displayLevels, the base of its innermost frame
    // (the main frame's while none has it), kept by pushFrame and popFrame.
    static constexpr std::size_t displayLevels = 8;
    std::array<std::int32_t, displayLevels> display_{};
    std::vector<Decoded> decoded_;
    // The values the decoded PUSHes read: the plain ones, then copies of
    // those the instructions hold whole (the code is packed meanwhile).
    std::vector<ScriptVariant> pushValues_;
    std::vector<LoopRegion> loops_;
    // Every jump's target, sorted: no stepped statement is entered in its
    // middle.
    std::vector<std::int32_t> jumpTargets_;
    // A loop head's direct form is loopForm in the slot loopIndex_ + 1 +
    // its region's number (directRuns_); the regions past those slots
    // stand in loopIndex_ itself and are looked up by their heads' pcs:
    // region numbers (-1: empty) in an open table of at least four slots
    // per region, so that most look-ups end at their first probe. The
    // slots are the upper half, so that a head is told by the index's top
    // bit, with no table read.
    static constexpr std::uint8_t loopIndex_ = maxDirectRuns / 2;
    void markLoopHeads();
    // Whether the instruction at `in` heads a loop.
    static bool loopHead(const Decoded &in) { return in.direct.index() >= loopIndex_; }
    // The region the instruction at `in` heads, -1 for none.
    std::int32_t loopOf(const Decoded &in) const
    {
        const std::int32_t slot = std::int32_t{in.direct.index()} - loopIndex_;
        if (__builtin_expect(slot != 0, 1))
            return slot > 0 ? slot - 1 : -1;
        const auto pc = static_cast<std::int32_t>(&in - decoded_.data());
        const std::vector<std::int16_t> &heads = rare_->loopHeads;
        const std::size_t mask = heads.size() - 1;
        for (std::size_t h = static_cast<std::uint32_t>(pc) & mask;; h = (h + 1) & mask) {
            const std::int32_t region = heads[h];
            if (region < 0 || loops_[static_cast<std::size_t>(region)].head == pc)
                return region;
        }
    }
    std::int32_t loopOf(std::int32_t pc) const { return loopOf(decoded_[static_cast<std::size_t>(pc)]); }
    // What few modules need: the instructions held whole (wideOperands),
    // by pc, and the table of loop heads past the marks. Made on first
    // need, so that a machine without them holds one pointer.
    struct RareTables
    {
        std::vector<WideEntry> wide;
        std::vector<std::int16_t> loopHeads;
    };
    std::unique_ptr<RareTables> rare_;
    RareTables &rare()
    {
        if (!rare_)
            rare_ = std::make_unique<RareTables>();
        return *rare_;
    }
    const WideEntry &wideAt(std::int32_t pc) const
    {
        return *std::lower_bound(rare_->wide.begin(), rare_->wide.end(), pc,
                                 [](const WideEntry &w, std::int32_t at) { return w.pc < at; });
    }
    // The slot pointers and element bases of each loop entry under way, the
    // innermost last: a routine a loop calls may run loops of its own. The
    // bases and pointers follow the record in its own block, so that a
    // depth takes two blocks (this one, the staged elements') where it took
    // four, each with its heap header and growth's slack.
    struct LoopBuffers
    {
        std::vector<LoopCode::Staged> staged;
        std::uint32_t pointerRoom = 0;
        std::uint32_t baseRoom = 0;
        LoopCode::ElementBase *bases() { return reinterpret_cast<LoopCode::ElementBase *>(this + 1); }
        ScriptVariant **pointers() { return reinterpret_cast<ScriptVariant **>(bases() + baseRoom); }
        struct Free
        {
            void operator()(LoopBuffers *buffers) const;
        };
    };
    static_assert(alignof(LoopCode::ElementBase) <= alignof(LoopBuffers) &&
                      sizeof(LoopBuffers) % alignof(LoopCode::ElementBase) == 0,
                  "the bases follow the record");
    // This depth's buffers with room for at least `pointers` and `bases`,
    // their contents kept: an entry compares the bases its last one found.
    // Code that makes no call runs alone: such code at any depth shares one
    // block (`at` == maxLoopDepth).
    LoopBuffers &loopBuffers(std::size_t pointers, std::size_t bases, std::size_t at)
    {
        LoopBuffers *held = at == maxLoopDepth ? leafBuffers_.get()
                            : at < loopBuffers_.size() ? loopBuffers_[at].get()
                                                       : nullptr;
        return held && held->pointerRoom >= pointers && held->baseRoom >= bases ? *held
                                                                                 : growLoopBuffers(pointers, bases, at);
    }
    LoopBuffers &growLoopBuffers(std::size_t pointers, std::size_t bases, std::size_t at);
    // Buffers of a few registers in an entry's own frame, staged entries
    // beside them; open() makes them.
    struct LocalLoopBuffers
    {
        static constexpr std::size_t pointerRoom = 24;
        static constexpr std::size_t baseRoom = 4;
        static constexpr std::size_t stagedRoom = 8;
        alignas(LoopBuffers) unsigned char block[sizeof(LoopBuffers) + baseRoom * sizeof(LoopCode::ElementBase) +
                                                 pointerRoom * sizeof(ScriptVariant *)];
        alignas(LoopCode::Staged) unsigned char stagedBlock[stagedRoom * sizeof(LoopCode::Staged)];
        LoopBuffers *buffers = nullptr;
        std::size_t stagedCount = 0;
        static bool fits(std::size_t pointers, std::size_t bases, std::size_t staged)
        {
            return pointers <= pointerRoom && bases <= baseRoom && staged <= stagedRoom;
        }
        // The registers past the slots an entry finds are the code's to
        // write before it reads them, as in a depth's buffers left by
        // another loop: they are not cleared.
        LoopBuffers *open(std::size_t bases);
        // The first `count` staged entries, made as they are first needed.
        LoopCode::Staged *staged(std::size_t count);
        ~LocalLoopBuffers();
    };
    std::vector<std::unique_ptr<LoopBuffers, LoopBuffers::Free>> loopBuffers_;
    std::unique_ptr<LoopBuffers, LoopBuffers::Free> leafBuffers_;
    std::size_t loopDepth_ = 0;
    // Per decoded instruction: a breakpoint on it, a breakpoint among the
    // instructions its forms may run after it.
    enum StopMark : std::uint8_t { stopHere = 1, stopInside = 2 };
    TrivialVector<std::uint8_t> stops_;
    std::set<std::int32_t> stopsMarked_;
    std::uint32_t stopsDecode_ = 0;
    // Inside a routine a loop calls: the instructions the entry that called
    // it may still run (0: no such limit).
    std::uint32_t routineBudget_ = 0;
    std::int64_t limitLeft_ = 0; // under a limit: the instructions the lean loop may still run
    // A call made by a loop may end the run, halt it or relink the code:
    // the lean loop then leaves its chain of forms.
    bool loopBreak_ = false;
    // Where the lean loop's chain of forms returns to it (handOver).
    std::uint32_t chainEnd_ = 0;
    LoopRegion *runningLoop_ = nullptr;
    const InlineFrame *inlining_ = nullptr;
    // While an assignment to an element is built: the element's REF and
    // the pointer register it was found in, which a read of the same
    // element in the value takes too (-1: none). Build state only.
    std::int32_t assignedAt_ = -1;
    std::int32_t assignedPointer_ = -1;
    bool loopFailed_ = false;
    std::uint32_t decodeCount_ = 0;
    std::int32_t codeSize_ = 0; // instructions decoded, the sentinel after them not counted
    std::int32_t deepestEntry_ = -1;
    ScriptSlots callResults_;
    ScriptSlots callArguments_;
    std::uint64_t profileTotal_ = 0;
    std::map<std::int32_t, ProfileEntry> profile_;
};

inline std::int32_t ScriptMachine::handOver()
{
    const Decoded *next = decoded_.data() + pc_;
    // A form runs only with room for every slot its single steps would
    // push, so that a stack overflow is reported by the step at fault.
    if ((chainUnbounded || static_cast<std::int32_t>(executed_ - chainEnd_) < 0) &&
        top_ + next->formDepth <= maxStackSlots)
        return next->direct.chained(*this, next);
    return 1;
}

template <ScriptMachine::DirectRun Run> std::int32_t ScriptMachine::chainRun(ScriptMachine &m, const Decoded *in)
{
    const std::int32_t done = (m.*Run)(in);
    if (done == 0)
        return 0;
    m.executed_ += static_cast<std::uint32_t>(done);
    return m.handOver();
}
