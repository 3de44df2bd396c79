// Listings, traces, dumps and the run-time error report.

#include "script/vm/opcode.h"
#include "script/vm/scriptmachine.h"

#include <exception>
#include <iomanip>
#include <ostream>

void ScriptMachine::runtimeError(const std::string &text)
{
    if (errorStream) {
        *errorStream << "[pc=" << pc_ << "] Runtime error:" << text;
        // The source line, where the generator recorded one.
        if (pc_ >= 0 && static_cast<std::size_t>(pc_) < instructions.size() &&
            instructions[static_cast<std::size_t>(pc_)].line >= 0)
            *errorStream << " (line " << instructions[static_cast<std::size_t>(pc_)].line << ")";
        *errorStream << "\n";
    }
    if (traceStream)
        dumpStack();
}

void ScriptMachine::printListing() const
{
    if (!traceStream)
        return;
    // The width applies to the next item only, so the index is padded to three places and the
    // instruction's text is not.
    for (std::size_t i = 0; i < instructions.size(); ++i)
        *traceStream << std::setw(3) << i << ": " << instructions[i].toText(true) << "\n";
}

std::string ScriptMachine::profileText() const
{
    std::string t = " opc:" + std::to_string(profileTotal_) + "\n";
    for (const auto &e : profile_) {
        // Entries with a negative key get no line, yet profileTotal_ in the heading is a separate
        // figure and is not lowered for them.
        if (e.first < 0)
            continue;
        t += std::string(opcodeMnemonic(e.first)) + ": " + std::to_string(e.second.count) + ", " +
             std::to_string(e.second.nanoseconds / 1000) + " us \n";
    }
    return t;
}

void ScriptMachine::traceAfterStep()
{
    // Each flag is a bit of its own, so one step may print several dumps, in this fixed order. The
    // dumps write through traceStream without testing it, so it must be set whenever one of these
    // flags is.
    if (traceFlags & TraceStack)
        dumpStack();
    if (traceFlags & TraceStatics)
        dumpStatics();
    if (traceFlags & TraceExternals)
        dumpExternals();
    if (traceFlags & TraceCalls)
        dumpCalls();
}

void ScriptMachine::dumpSlots(const char *title, const std::vector<ScriptVariant> &values, std::int32_t count,
                              std::int32_t base) const
{
    std::ostream &out = *traceStream;
    out << title << "\n";
    // Stops at the shorter of count and the vector, so a count beyond the stored values reads
    // nothing past them.
    for (std::int32_t i = 0; i < count && static_cast<std::size_t>(i) < values.size(); ++i) {
        // The tests run in order, so the top slot shows '>' even when it is also the base. With
        // top_ 5 and base 2, slots 0 and 1 get a blank, 2 gets '*', 3 gets '|' and 4 gets '>'.
        const char mark = i == top_ - 1 ? '>' : i == base ? '*' : i < base ? ' ' : '|';
        out << "   " << mark << i << ": ";
        // A dump also runs from the run-time error report: a pointer whose
        // container is gone is shown by its fault instead of throwing.
        try {
            out << values[static_cast<std::size_t>(i)].toText(true);
        } catch (const std::exception &e) {
            out << "<" << e.what() << ">";
        }
        out << "\n";
    }
}

void ScriptMachine::dumpStack() const
{
    dumpSlots("   --- stack  ---", stackSlots(top_), top_, frameBase());
}

void ScriptMachine::dumpStatics() const
{
    dumpSlots("   --- static  ---", statics_, static_cast<std::int32_t>(statics_.size()), 0);
}

void ScriptMachine::dumpExternals() const
{
    std::ostream &out = *traceStream;
    out << "   --- external  ---\n";
    for (const auto &v : variables) {
        if (!v.bound)
            continue;
        // A binding refers either to a list of pointers or to a list of values, with the pointers
        // taking precedence; with neither, nothing is available and the loop below prints nothing.
        const std::size_t available = v.binding.refs     ? v.binding.refs->size()
                                      : v.binding.values ? v.binding.values->size()
                                                         : 0;
        // A binding wider than its container prints up to the container's end.
        for (std::uint64_t j = v.binding.offset; j <= v.binding.maxOffset && j < available; ++j) {
            const std::uint32_t i = static_cast<std::uint32_t>(j - v.binding.offset);
            // The pointer list is indexed from the container's start, while target() takes the
            // position within the binding, hence j for one and i for the other. A null pointer
            // prints as empty text.
            const ScriptVariant *x = v.binding.refs ? (*v.binding.refs)[j] : &v.binding.target(i);
            out << "   " << v.name << "[" << j << "]=" << (x ? x->toText(true) : std::string()) << "\n";
        }
    }
}

void ScriptMachine::dumpCalls() const
{
    std::ostream &out = *traceStream;
    out << "   --- calls  ---\n";
    for (const auto &f : frames_)
        out << " [" << f.base << "] :  ret=" << f.returnPc << " scopeLevel=" << f.scopeLevel << "\n";
}
