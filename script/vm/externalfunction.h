#pragma once

#include "script/vm/builtinfunction.h"

#include <string>

class ByteStream;
class ScriptHostObject;

// One external function called by CALLX: a built-in or a host method
// ("class@method"). Only the name goes into the bytecode stream.
class ExternalFunction
{
public:
    bool bound = false;
    std::string name; // lower case
    BuiltinFunction callback;
    ScriptHostObject *hostObject = nullptr; // not owned
    // A function of one real, bound by ScriptMachine::bindRealFunction: its
    // callback writes real(argument) into the result slot, and loops call
    // it directly. Whoever replaces the callback clears it.
    double (*real)(double) = nullptr;
    // Len, bound by ScriptMachine::bindLengthFunction: loops read a text's
    // length directly. Whoever replaces the callback clears it.
    bool textLength = false;

    void writeToByteStream(ByteStream &stream) const;
    // False when the name has no terminating zero byte.
    bool readFromByteStream(ByteStream &stream);
};
