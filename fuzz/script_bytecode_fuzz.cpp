// Fuzzes the version-1 bytecode stream as configuration files carry it:
// any bytes must be refused with the reader's error or give a verified
// module that writes back to a stream reading to the same bytes again.
// A module that links runs in the lean loop and in the checked loop in the
// same slices under an instruction limit, and both must end alike.

#include "scriptmachinediff.h"
#include "scriptmachinesetup.h"

#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "script/vm/scriptmachine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

bool load(ScriptMachine &m, const char *bytes, std::size_t size)
{
    ByteBuffer buffer(bytes, bytes + size);
    ByteStream stream(&buffer, ByteStream::BigEndian);
    try {
        m.readFromByteStream(stream);
        return true;
    } catch (const std::domain_error &) {
        return false;
    }
}

std::vector<char> saved(const ScriptMachine &m)
{
    std::vector<char> bytes;
    ByteBuffer buffer(&bytes);
    ByteStream stream(&buffer, ByteStream::BigEndian);
    m.writeToByteStream(stream);
    bytes.resize(static_cast<std::size_t>(buffer.size()));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    {
        ScriptMachine m;
        if (!load(m, bytes, size))
            return 0;
        // The reader bounds the declared sizes; a fuzzing run keeps them small.
        std::int64_t declared = 0;
        for (const auto &v : m.variables)
            declared += v.size;
        if (declared > 4096)
            return 0;
        const std::vector<char> first = saved(m);
        ScriptMachine again;
        if (!load(again, first.data(), first.size()) || saved(again) != first) {
            std::fprintf(stderr, "a verified module does not read back from what it writes\n");
            std::abort();
        }
    }

    auto prepare = [bytes, size](ScriptMachine &m, std::vector<ScriptVariant> &externals) {
        if (!load(m, bytes, size))
            return false;
        machinefuzz::capRun(m);
        machinefuzz::bindEveryFunction(m);
        return machinefuzz::linkAndReset(m, externals);
    };
    // Short slices stop inside fused runs and loops; a long one lets loops
    // run whole passes.
    const std::int32_t limit = size % 2 ? 7 : 97;
    machinediff::checkLeanMatchesChecked(prepare, limit, 2000 / limit);
    machinediff::checkLeanMatchesChecked(prepare, 3000, 0);
    return 0;
}
