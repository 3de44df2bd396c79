#pragma once

// Generated programs of a given number of lines for compile benchmarks,
// each with a Lua twin of the same size: routines of five lines each and a
// main part calling two of them, or one body of `x := x + 1;` statements.
#include <string>

namespace GeneratedScripts {

inline std::string routinesScript(int lines)
{
    const int routines = lines / 5 - 1;
    std::string s = "program big;\nvar total: int;\n";
    for (int i = 0; i < routines; ++i) {
        s += "function F" + std::to_string(i) + "(a: int; b: int): int;\n";
        s += "var t: int;\n";
        s += "begin t := a * " + std::to_string(i % 17 + 1) + " + b;\n";
        s += "  if t > 1000 then t := t mod 1000; Result := t - " + std::to_string(i % 5) + "\n";
        s += "end;\n";
    }
    s += "begin\n  total := 0;\n  total := F1(total, 2) + F2(3, 4);\n  writeln(total)\nend.\n";
    return s;
}

inline std::string routinesLua(int lines)
{
    const int routines = lines / 5 - 1;
    std::string s = "local total\n";
    for (int i = 0; i < routines; ++i) {
        s += "function F" + std::to_string(i) + "(a, b)\n";
        s += "  local t = a * " + std::to_string(i % 17 + 1) + " + b\n";
        s += "  if t > 1000 then t = t % 1000 end\n";
        s += "  return t - " + std::to_string(i % 5) + "\n";
        s += "end\n";
    }
    s += "total = 0\ntotal = F1(total, 2) + F2(3, 4)\nprint(total)\n";
    return s;
}

inline std::string statementsScript(int lines)
{
    std::string s = "program big;\nvar x: int;\nbegin\n";
    for (int i = 0; i < lines; ++i)
        s += "x := x + 1;\n";
    return s + "writeln(x)\nend.\n";
}

inline std::string statementsLua(int lines)
{
    std::string s = "local x = 0\n";
    for (int i = 0; i < lines; ++i)
        s += "x = x + 1\n";
    return s + "print(x)\n";
}

} // namespace GeneratedScripts
