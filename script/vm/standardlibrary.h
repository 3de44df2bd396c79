#pragma once

#include <string>
#include <vector>

class ScriptMachine;

// The standard library of external functions that scripts may call: 40
// built-ins (maths, shifts, selection, time, register decoding), their
// signature texts for the compiler's host declarations, and the host method
// stubs of TMessage and TPackage that let the editor run scripts without a
// server. Stateless; the functions run on the machine's thread.
//
// The machine hands a function its argument and result slots unchecked; a
// missing argument reads as an undefined value (0) and a missing result
// slot drops the result, so a damaged module cannot reach past the slots.
class StandardLibrary
{
public:
    // Offers every built-in to the machine under its lower-case name; only
    // names the module calls and has not bound yet are taken.
    static void registerBuiltins(ScriptMachine *machine);
    // Offers the 14 host method stubs ("TMessage@activate", ...).
    static void registerApiShim(ScriptMachine &machine);
    // One declaration text per built-in, in registration order; made when
    // asked (a host declares them once), not held for the process's life.
    static std::vector<std::string> signatures();
};
