/*
 * Prepares a script machine for its interpreter and exchanges values with a debugger. The add
 * calls fill the module's lists, the bind calls attach host callbacks and storage by lower-cased
 * name, allocateStatics() lays out the module's own values, and link() reports what is unresolved
 * or unsound. Copying, reset() and link() end with decode() and then thinCode(), in that order,
 * because the decoded entries serve as the source of the packed code. At program start the tables
 * are built through which a decoded entry names its direct run by one byte.
 */
#include "script/vm/scriptmachine.h"

#include "script/vm/bytecodeverifier.h"
#include "script/vm/externalslots.h"
#include "script/vm/opcode.h"
#include "script/vm/operatorcode.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <ostream>

namespace {

// Names are stored and looked up in this form, so matching ignores case. The lambda takes an
// unsigned char because std::tolower is undefined for the negative values a plain char may have.
std::string lower(const std::string &name)
{
    std::string out = name;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A pointer that designated `from` designates `to` at the same place.
void repoint(ScriptVariant &v, const std::vector<ScriptVariant> *from, std::vector<ScriptVariant> *to,
             const SlotArea *fromArea, SlotArea *toArea)
{
    if (v.type() != SVT_POINTER)
        return;
    AddressPtr p = v.pointer();
    // The null tests keep a pointer without a container from matching a null `from`. A pointer
    // into other storage, such as the host's, falls through and stays as it is.
    if (p.values == from && from)
        p.values = to;
    else if (p.area == fromArea && fromArea)
        p.area = toArea;
    else
        return;
    try {
        v.setPointerChecked(p, false);
    } catch (const std::exception &) {
        // A stale slot whose target no longer exists stays a pointer to it.
    }
}

} // namespace

// Entry 0 stays empty and means "no run"; a run's index is the place where it was first listed.
// Slots 128 to 255 all hold loopForm, so the slot itself can name a region: 131 stands for region
// 2, while 128 sends loopOf() to the table of heads. The three tables and resultIndex_ below read
// this one, so it must stay defined before them.
const std::array<ScriptMachine::DirectEntry, ScriptMachine::maxDirectRuns> ScriptMachine::directRuns_ = [] {
    std::array<DirectEntry, maxDirectRuns> runs{};
    std::size_t count = 1;
    const auto add = [&](DirectEntry run) {
        const auto listed = runs.begin() + static_cast<std::ptrdiff_t>(count);
        // The same run comes back for many combinations and none for others; only a new one takes
        // a slot. The search ends at `listed` when the run is not there yet.
        if (run.run && std::find_if(runs.begin(), listed, [&](const DirectEntry &e) { return e.run == run.run; }) ==
                           listed) {
            if (count == loopIndex_)
                std::abort(); // the loop heads' slots start too low: raise loopIndex_
            runs[count++] = run;
        }
    };
    // The combinations must cover what the decode asks for: a run missing here has no index. An
    // operator of -1 asks for the form that is not tied to one operator.
    for (std::int32_t form = FormNone; form <= FormRealCalls; ++form)
        for (const std::int32_t type : {SVT_INT32, SVT_UINT32, SVT_INT64, SVT_UINT64, SVT_FLOAT64})
            for (const bool binaryOnly : {false, true})
                for (const std::int32_t op :
                     {-1, +OpAdd, +OpSub, +OpLess, +OpGreater, +OpLessEqual, +OpGreaterEqual, +OpEqual, +OpNotEqual})
                    add(directRunFor(form, type, binaryOnly, op));
    for (const std::int32_t type : {SVT_INT32, SVT_INT64})
        for (const std::int32_t op :
             {+OpLess, +OpGreater, +OpLessEqual, +OpGreaterEqual, +OpEqual, +OpNotEqual, +OpAdd, +OpSub})
            for (const bool constant : {false, true}) {
                add(settledTestFor(type, op, constant));
                for (const bool own : {false, true})
                    add(settledAssignFor(type, op, own, constant));
            }
    for (const bool constant : {false, true})
        for (const bool returns : {false, true})
            add(settledCopyFor(constant, returns));
    for (const std::int32_t type : {SVT_INT32, SVT_INT64})
        add(settledEqualFor(type));
    add(entry<&ScriptMachine::leanForm>());
    // Added as one block, so that their indexes are consecutive, which resultIndex_ checks.
    for (const DirectEntry &run : resultRuns())
        add(run);
    add(entry<&ScriptMachine::callFrameForm<>>());
    // The loop heads' slots, from loopIndex_ on: loopForm in each.
    std::fill(runs.begin() + loopIndex_, runs.end(), entry<&ScriptMachine::loopForm>());
    return runs;
}();

// Same indexes as directRuns_, so one byte selects the same form in each table.
const std::array<ScriptMachine::DirectCall, ScriptMachine::maxDirectRuns> ScriptMachine::directCalls_ = [] {
    std::array<DirectCall, maxDirectRuns> calls{};
    for (std::size_t i = 0; i < calls.size(); ++i)
        calls[i] = directRuns_[i].call;
    return calls;
}();

const std::array<ScriptMachine::DirectCall, ScriptMachine::maxDirectRuns> ScriptMachine::chainCalls_ = [] {
    std::array<DirectCall, maxDirectRuns> calls{};
    for (std::size_t i = 0; i < calls.size(); ++i)
        calls[i] = directRuns_[i].chain;
    // directIndex() finds the first slot with loopForm, 128, so the fill covers every loop slot up
    // to the last.
    std::fill(calls.begin() + directIndex(&ScriptMachine::loopForm), calls.end(), &ScriptMachine::chainLoop);
    calls[directIndex(&ScriptMachine::callFrameForm<>)] = &ScriptMachine::callFrameChain;
    // No form: the chain ends there, without a test of its own.
    calls[0] = [](ScriptMachine &, const Decoded *) { return 1; };
    return calls;
}();

// No other entry names a result run, so they stand in a row.
const std::uint8_t ScriptMachine::resultIndex_ = [] {
    // resultRun() tells a result run by one subtraction and compare, which works only for twelve
    // indexes in a row. With the first at 90, index 95 gives 5, a run without a jump, 97 gives 7,
    // one with a jump, and 89 wraps to a huge number and is refused.
    const auto runs = resultRuns();
    const std::uint8_t first = directIndex(runs[0].run);
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (directIndex(runs[i].run) != first + i)
            std::abort();
    return first;
}();

std::int32_t ScriptMachine::chainLoop(ScriptMachine &m, const Decoded *in)
{
    // The steps are counted before the break flag is read, so a loop that was broken off still
    // adds what it ran. Zero leads back to the lean loop; otherwise the next form takes over.
    const std::int32_t done = m.loopForm(in);
    m.executed_ += static_cast<std::uint32_t>(done);
    return done == 0 || m.loopBreak_ ? 0 : m.handOver();
}

// A linear search, made when a DirectRef is built from a run and not when one is called. Where
// asserts are compiled out, an unlisted run gives 0, and the entry then has no direct form.
std::uint8_t ScriptMachine::directIndex(DirectRun run)
{
    if (!run)
        return 0;
    const auto at = std::find_if(directRuns_.begin() + 1, directRuns_.end(),
                                 [&](const DirectEntry &e) { return e.run == run; });
    // Every run the decode sets is listed above.
    assert(at != directRuns_.end());
    return at == directRuns_.end() ? 0 : static_cast<std::uint8_t>(at - directRuns_.begin());
}

ScriptMachine::ScriptMachine()
{
    clear();
}

ScriptMachine::ScriptMachine(const ScriptMachine &other)
{
    copyFrom(other);
}

ScriptMachine &ScriptMachine::operator=(const ScriptMachine &other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

ScriptMachine::~ScriptMachine() = default;

void ScriptMachine::copyFrom(const ScriptMachine &o)
{
    traceFlags = o.traceFlags;
    instructionLimit = o.instructionLimit;
    errorStream = o.errorStream;
    outputStream = o.outputStream;
    traceStream = o.traceStream;
    breakpointsOn = o.breakpointsOn;
    breakpoints = o.breakpoints;
    steppingOn = o.steppingOn;
    stepSet = o.stepSet;
    stepOver = o.stepOver;
    halted = o.halted;
    maxStackSlots = o.maxStackSlots;
    maxCallDepth = o.maxCallDepth;
    entryPc = o.entryPc;
    instructions = o.instructions;
    // Bindings to host storage are copied as they stand, so both machines then read and write the
    // same host values; only those into the static area are moved below.
    variables = o.variables;
    functions = o.functions;
    runState_ = o.runState_;
    pc_ = o.pc_;
    executed_ = o.executed_;
    top_ = o.top_;
    stack_.assign(o.stack_);
    statics_ = o.statics_;
    frames_ = o.frames_;
    // The cached limit is an address in the old frame storage, which the assignment above may have
    // replaced; null has it taken anew.
    frameLimit_ = nullptr;
    display_ = o.display_;
    profileTotal_ = o.profileTotal_;
    profile_ = o.profile_;
    // The copy's static area and stack are its own: bindings and pointers
    // into the other machine's storage move over to this one's.
    for (auto &v : variables)
        if (v.binding.values == &o.statics_)
            v.binding.values = &statics_;
    const auto repointBoth = [&](ScriptVariant &v) { repoint(v, &o.statics_, &statics_, &o.stack_, &stack_); };
    stack_.forEachValue(repointBoth);
    for (auto &v : statics_)
        repointBoth(v);
    // The decoded entries are not copied, as a PUSH holds the address of a value the other machine
    // owns; they are made again from the copied instructions.
    decode();
    thinCode();
}

void ScriptMachine::clear()
{
    instructions.clear();
    variables.clear();
    functions.clear();
    reset();
    // Comes last, because reset() sets the state to 1.
    runState_ = 0;
}

void ScriptMachine::takeCode(InstructionPack &&code)
{
    instructions = std::move(code);
    forgetDecoded();
}

void ScriptMachine::forgetDecoded()
{
    // One default entry stays as the end marker. With a code size of 0, atEnd() holds for any pc
    // and instructionAt() gives nothing until the next decode.
    decoded_.assign(1, Decoded());
    rare_.reset();
    codeSize_ = 0;
}

void ScriptMachine::reset()
{
    pc_ = entryPc;
    // The main frame returns to one past the last instruction, where atEnd() holds. Its base of 0
    // agrees with the cleared display below.
    frames_.assign(1, CallFrame{CallFrame::mainResults, static_cast<std::int32_t>(instructions.size()), 0, 0});
    frameLimit_ = nullptr;
    display_.fill(0);
    executed_ = 0;
    top_ = 0;
    runState_ = 1;
    decode();
    thinCode();
}

// Reads instruction i back out of its decoded entry as an opcode with operand tags and bits, and
// gives the number of operands. Zero means the entry cannot supply it.
std::size_t ScriptMachine::instructionAt(std::size_t i, std::int32_t &opcode, std::uint8_t *tags,
                                         std::uint64_t *bits) const
{
    if (i >= static_cast<std::size_t>(codeSize_) || i >= decoded_.size())
        return 0;
    const Decoded &d = decoded_[i];
    if (d.op >= opcodeCount)
        return 0; // unknown, or operands the entry does not hold
    opcode = d.op;
    const auto int32At = [&](std::size_t k, std::int32_t v) {
        tags[k] = SVT_INT32;
        // The cast keeps the upper half clear: -1 becomes 0x00000000ffffffff, not 64 set bits.
        bits[k] = static_cast<std::uint32_t>(v);
    };
    if (d.op == PUSH) {
        const ScriptVariant &value = *d.value;
        // A value that is no plain scalar cannot be told by a tag and 64 bits.
        if (!value.plainScalarValue())
            return 0;
        tags[0] = static_cast<std::uint8_t>(value.type());
        bits[0] = value.plainScalar<std::uint64_t>();
        int32At(1, d.b);
        return 2;
    }
    // As the generator writes them: int32 numbers, a REF's flag as a bool.
    // A WRITE's line stands in its c, a form's marks in the c of its last
    // instruction, whose own c is 0.
    int32At(0, d.a);
    int32At(1, d.op == WRITE ? d.c : d.b);
    int32At(2, d.op == WRITE || holdsMarks(d.op) ? 0 : d.c);
    // A REF's d also carries its operand's length, so only the flag bit is given out.
    if (d.op == REF) {
        tags[3] = SVT_BOOL;
        bits[3] = d.refFlag() ? 1 : 0;
    } else {
        int32At(3, d.d);
    }
    // Four for every opcode but PUSH, as the entry keeps no count of the operands.
    return 4;
}

std::int32_t ScriptMachine::addVariable(const std::string &name, std::int32_t size, std::uint32_t external)
{
    ExternalVariable v;
    v.name = lower(name);
    v.size = size;
    v.external = external;
    variables.push_back(std::move(v));
    return static_cast<std::int32_t>(variables.size()) - 1;
}

std::int32_t ScriptMachine::addInitializedVariable(const std::string &name, const std::vector<ScriptVariant> &values)
{
    ExternalVariable v;
    v.name = lower(name);
    v.initialValues = values;
    variables.push_back(std::move(v));
    return static_cast<std::int32_t>(variables.size()) - 1;
}

std::int32_t ScriptMachine::addFunction(const std::string &name)
{
    ExternalFunction f;
    f.name = lower(name);
    functions.push_back(std::move(f));
    return static_cast<std::int32_t>(functions.size()) - 1;
}

bool ScriptMachine::hasFunction(const std::string &name) const
{
    const std::string key = lower(name);
    return std::any_of(functions.begin(), functions.end(), [&](const ExternalFunction &f) { return f.name == key; });
}

// Skips entries already bound, so two entries of one name are taken by two binds in turn and a
// third bind finds none. The pointer leads into `functions` and holds only until that list
// changes.
ExternalFunction *ScriptMachine::unboundFunction(const std::string &name)
{
    const std::string key = lower(name);
    for (auto &f : functions)
        if (!f.bound && f.name == key)
            return &f;
    return nullptr;
}

bool ScriptMachine::bindFunction(const std::string &name, BuiltinFunction callback)
{
    ExternalFunction *f = unboundFunction(name);
    // False means either an unknown name or one whose entries are all bound.
    if (!f)
        return false;
    f->callback = std::move(callback);
    f->bound = true;
    return true;
}

bool ScriptMachine::bindRealFunction(const std::string &name, double (*real)(double))
{
    ExternalFunction *f = unboundFunction(name);
    if (!f || !real)
        return false;
    // The callback serves calls made through argument and result slots; `real` beside it lets the
    // forms and loops call the function without them.
    f->callback = [real](const ScriptSlots &results, const ScriptSlots &arguments) {
        setResult(results, real(argumentAt(arguments, 0).toDouble()));
    };
    f->real = real;
    f->bound = true;
    return true;
}

bool ScriptMachine::bindLengthFunction(const std::string &name, BuiltinFunction callback)
{
    ExternalFunction *f = unboundFunction(name);
    if (!f || !callback)
        return false;
    f->callback = std::move(callback);
    // The mark is set only here, so a length function bound through bindFunction() is called like
    // any other.
    f->textLength = true;
    f->bound = true;
    return true;
}

bool ScriptMachine::bindFunctionObject(const std::string &name, ScriptHostObject *object)
{
    ExternalFunction *f = unboundFunction(name);
    if (!f)
        return false;
    // Only the address is kept, so the object has to live as long as the machine may call it.
    f->hostObject = object;
    f->bound = true;
    return true;
}

bool ScriptMachine::bindVariable(const std::string &name, const AddressPtr &range, bool rebind)
{
    const std::string key = lower(name);
    // Without `rebind` the first unbound entry of the name is taken; with it the first entry of
    // the name, bound or not, gets the new range.
    for (auto &v : variables)
        if ((rebind || !v.bound) && v.name == key) {
            v.binding = range;
            v.bound = true;
            return true;
        }
    return false;
}

namespace {

// The range {container, first, first + count - 1}; count -1 reaches to the
// container's end.
template <typename Container> AddressPtr rangeOf(Container *c, std::uint32_t first, std::int32_t count)
{
    AddressPtr range;
    // For a container of 10 values, first 4 and count -1 give n = 6 and the offsets 4 to 9; count
    // 3 gives 4 to 6. The subtraction is unsigned, so `first` must not lie past the end. An empty
    // range ends one below its start, which wraps when `first` is 0.
    const auto n = count == -1 ? static_cast<std::uint32_t>(c ? c->size() - first : 0) : static_cast<std::uint32_t>(count);
    range.offset = first;
    range.maxOffset = first + n - 1;
    return range;
}

} // namespace

bool ScriptMachine::bindVariable(const std::string &name, std::vector<ScriptVariant *> *refs, std::uint32_t first,
                                 std::int32_t count, bool rebind)
{
    // A count of -1 is settled here, so values added to the container later are not part of the
    // range.
    AddressPtr range = rangeOf(refs, first, count);
    range.refs = refs;
    return bindVariable(name, range, rebind);
}

bool ScriptMachine::bindVariable(const std::string &name, std::vector<ScriptVariant> *values, std::uint32_t first,
                                 std::int32_t count, bool rebind)
{
    AddressPtr range = rangeOf(values, first, count);
    range.values = values;
    return bindVariable(name, range, rebind);
}

// Gives the externals consecutive ranges in one container: sizes 2, 3 and 1 take the offsets 0-1,
// 2-4 and 5. Externals bound before are bound anew.
void ScriptMachine::allocateExternals(std::vector<ScriptVariant> &values)
{
    std::uint32_t offset = 0;
    for (auto &v : variables) {
        if (!v.external)
            continue;
        v.binding = AddressPtr();
        v.binding.values = &values;
        v.binding.offset = offset;
        v.binding.maxOffset = offset + static_cast<std::uint32_t>(v.size) - 1;
        v.bound = true;
        offset += static_cast<std::uint32_t>(v.size);
    }
    // Resizing last is fine, as the bindings hold the container's address and offsets, not
    // addresses of values.
    values.resize(offset);
}

bool ScriptMachine::link()
{
    // Checking goes on after a problem, so one call reports as many as it can.
    bool ok = true;
    auto unresolved = [&](const std::string &name) {
        if (errorStream)
            *errorStream << "Unresolved external symbol \"" << name << "\"\n";
        ok = false;
    };
    for (const auto &f : functions)
        if (!f.bound)
            unresolved(f.name);
    for (auto &v : variables) {
        // The module's own variables need nothing from the host and count as bound.
        if (!v.external) {
            v.bound = true;
            continue;
        }
        const std::int64_t boundSize = v.boundSize();
        if (boundSize != v.size) {
            if (errorStream)
                *errorStream << "Symbol \"" << v.name << "\" expected size " << v.size << ", but bound " << boundSize
                             << "\n";
            ok = false;
        }
        if (!v.bound)
            unresolved(v.name);
    }
    std::string error;
    if (!BytecodeVerifier::check(instructions, variables.size(), functions.size(), error)) {
        if (errorStream)
            *errorStream << "Unsound code, " << error << "\n";
        ok = false;
    }
    // Done after a failed check as well, so the result, not the decoded code, tells whether the
    // module may run.
    decode();
    thinCode();
    return ok;
}

bool ScriptMachine::allocateStatics()
{
    // The area at its exact size in one allocation: growing by inserts would
    // hold up to twice the values, and both copies while they move.
    std::size_t total = 0;
    for (const auto &v : variables)
        if (!v.external)
            total += v.initialValues.size();
    // Starting from an empty area puts the initial values back when this is called again.
    statics_.clear();
    statics_.reserve(total);
    for (auto &v : variables) {
        if (v.external || v.initialValues.empty())
            continue;
        // The start is taken before the insert: variables of 1 and 4 values get the offsets 0 and
        // 1-4. Variables without initial values take no room.
        const auto start = static_cast<std::uint32_t>(statics_.size());
        statics_.insert(statics_.end(), v.initialValues.begin(), v.initialValues.end());
        v.binding = AddressPtr();
        v.binding.values = &statics_;
        v.binding.offset = start;
        v.binding.maxOffset = start + static_cast<std::uint32_t>(v.initialValues.size()) - 1;
        v.bound = true;
    }
    return true;
}

void ScriptMachine::setExternals(const ScriptVariant &map)
{
    for (auto &v : variables) {
        if (!v.external)
            continue;
        const ScriptVariant &values = map.findMember(v.name);
        // The shorter side decides: with 5 bound slots and 3 values given, the first 3 are written
        // and the last 2 keep theirs.
        const std::int64_t n = std::min<std::int64_t>(v.boundSize(), static_cast<std::int64_t>(values.arraySize()));
        for (std::int64_t i = 0; i < n; ++i)
            v.binding.target(static_cast<std::uint32_t>(i)).assign(values.element(static_cast<std::size_t>(i)));
    }
}

void ScriptMachine::getExternals(ScriptVariant &map) const
{
    for (const auto &v : variables) {
        if (!v.external)
            continue;
        ScriptVariant &values = map.member(v.name);
        // Emptied first, so that a map used before does not keep its old elements in front of the
        // new ones.
        values.resizeArray(0);
        // One slot at a time: a binding wider than its container stops at
        // the container's end instead of allocating ahead.
        const std::int64_t n = v.boundSize();
        for (std::int64_t i = 0; i < n; ++i)
            values.appendElement(v.binding.target(static_cast<std::uint32_t>(i)));
    }
}

void ScriptMachine::getStatics(ScriptVariant &map) const
{
    for (const auto &v : variables) {
        if (v.external)
            continue;
        ScriptVariant &values = map.member(v.name);
        values.resizeArray(0);
        for (const auto &x : v.initialValues)
            values.appendElement(x);
    }
}

// Gives the slots of the innermost frame only, with pointers followed to their values. A base of 6
// and a top of 10 give four elements, from slots 6 to 9; a top at or below the base gives an empty
// array.
void ScriptMachine::getStack(ScriptVariant &array) const
{
    const std::int32_t base = frameBase();
    const std::int32_t n = top_ > base ? top_ - base : 0;
    array.resizeArray(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
        array.element(static_cast<std::size_t>(i)) = stackSlot(base + i).deref();
}

std::vector<ScriptVariant> ScriptMachine::stackSlots(std::int32_t count) const
{
    std::vector<ScriptVariant> slots;
    // The max keeps a negative count from turning into a huge unsigned reservation; the loop then
    // adds nothing. Unlike getStack(), this starts at slot 0 and does not follow pointers.
    slots.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t i = 0; i < count; ++i)
        slots.push_back(stackSlot(i));
    return slots;
}
