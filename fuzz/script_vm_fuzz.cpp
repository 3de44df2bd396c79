// Fuzzes the script machine with bytecode from configuration files: any
// bytes, taken as the module's stream, must load or be refused, and a
// module that loads must link and run to a stop without a crash, undefined
// behaviour or unbounded memory: the run is capped by an instruction limit
// and the machine's stack and call-depth caps.

#include "scriptmachinesetup.h"

#include "script/vm/scriptmachine.h"

#include <cstdint>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * size);
    for (std::size_t i = 0; i < size; ++i) {
        hex += digits[data[i] >> 4];
        hex += digits[data[i] & 15];
    }
    ScriptMachine m;
    if (!m.fromHexText(hex))
        return 0;
    std::ostringstream sink;
    m.errorStream = &sink;
    m.outputStream = &sink;
    m.traceStream = &sink;
    machinefuzz::capRun(m);
    m.instructionLimit = 2000;
    machinefuzz::bindEveryFunction(m);
    // The reader bounds the declared sizes; a fuzzing run keeps them small.
    std::int64_t declared = 0;
    for (const auto &v : m.variables)
        declared += v.size;
    if (declared > 4096)
        return 0;
    std::vector<ScriptVariant> externals;
    m.allocateExternals(externals);
    m.allocateStatics();
    m.link();
    m.run();
    // A second run resumes or restarts; a copy runs on its own storage.
    ScriptMachine copy = m;
    copy.run();
    m.run();
    // The debugger's reads throw on a binding past its container.
    try {
        ScriptVariant stack, externals;
        m.getStack(stack);
        m.getExternals(externals);
    } catch (const std::exception &) {
    }
    return 0;
}
