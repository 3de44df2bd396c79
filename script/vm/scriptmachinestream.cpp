// The module's bytecode stream and its hexadecimal text.

#include "core/io/bytestream.h"
#include "core/values/hexdump.h"
#include "core/log/logmessage.h"
#include "script/vm/bytecodeverifier.h"
#include "script/vm/scriptmachine.h"

#include <exception>
#include <stdexcept>

namespace {

// The smallest record of each kind, so that a count is checked against the
// bytes that remain before anything is allocated for it.
constexpr std::ptrdiff_t minInstructionBytes = 2;
// Thirteen bytes, so a stream with 100 bytes left can announce at most 7 variables (91 bytes); a
// count of 8 would need 104 and is refused.
constexpr std::ptrdiff_t minVariableBytes = 4 + 4 + 1 + 4;
constexpr std::ptrdiff_t minFunctionBytes = 1;

// Passing this check only proves the count is possible, not that the records are sound, so callers
// still test each record as they read it. A count of zero passes and gives an empty table.
std::uint32_t readCount(ByteStream &stream, std::ptrdiff_t recordBytes, const char *what)
{
    const std::uint32_t n = stream.readU32();
    if (stream.failed())
        throw std::domain_error(std::string("bytecode stream ends before the ") + what + " count");
    // Both factors are widened first because a 32-bit product could wrap: 400000000 variables at
    // 13 bytes need 5200000000, which would wrap to a small enough number to look plausible.
    if (static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(recordBytes) >
        static_cast<std::uint64_t>(stream.buffer()->readable()))
        throw std::domain_error(std::string("bytecode stream: ") + what + " count " + std::to_string(n) +
                                " exceeds the bytes that remain");
    return n;
}


} // namespace

// The order here is the format: version, entry, then each table as a count followed by its
// records. readFromByteStream takes them in the same order, so a change on one side needs the same
// change on the other.
void ScriptMachine::writeToByteStream(ByteStream &stream) const
{
    stream.put32(1);
    stream.put32(static_cast<std::uint32_t>(entryPc));
    stream.put32(static_cast<std::uint32_t>(instructions.size()));
    for (const auto &in : instructions)
        in.writeToByteStream(stream);
    stream.put32(static_cast<std::uint32_t>(variables.size()));
    for (const auto &v : variables)
        v.writeToByteStream(stream);
    stream.put32(static_cast<std::uint32_t>(functions.size()));
    for (const auto &f : functions)
        f.writeToByteStream(stream);
}

// Works in two phases: parse and check into locals, throwing std::domain_error on bad input, then
// move the results into the members. Keep new checks above the first assignment to a member.
void ScriptMachine::readFromByteStream(ByteStream &stream)
{
    const std::uint32_t version = stream.readU32();
    if (stream.failed() || version != 1)
        throw std::domain_error("format version differs.");
    // Read everything aside first: a broken or unsound stream leaves the
    // module as it was.
    const std::uint32_t entry = stream.readU32();
    if (stream.failed())
        throw std::domain_error("bytecode stream ends before the entry");
    std::vector<ScriptInstruction> code(readCount(stream, minInstructionBytes, "instruction"));
    for (std::size_t i = 0; i < code.size(); ++i)
        if (!code[i].readFromByteStream(stream))
            throw std::domain_error("bytecode stream: instruction " + std::to_string(i) + " is broken");
    std::vector<ExternalVariable> vars(readCount(stream, minVariableBytes, "variable"));
    // Hosts lay external variables out by their declared sizes, so their
    // sum is bounded like any other count.
    std::int64_t declared = 0;
    for (std::size_t i = 0; i < vars.size(); ++i) {
        if (!vars[i].readFromByteStream(stream))
            throw std::domain_error("bytecode stream: variable " + std::to_string(i) + " is broken");
        // A negative size counts as one more than the limit, so it fails at once. Added as it is,
        // it would lower the sum and make room for oversized variables after it.
        declared += vars[i].size < 0 ? BytecodeVerifier::maxCount + 1 : vars[i].size;
        if (declared > BytecodeVerifier::maxCount)
            throw std::domain_error("bytecode stream: variable " + std::to_string(i) + " has size " +
                                    std::to_string(vars[i].size) + " beyond the module's limit");
    }
    std::vector<ExternalFunction> funcs(readCount(stream, minFunctionBytes, "function"));
    LogMessage(7) << "Function stream Size=" << static_cast<std::uint32_t>(funcs.size());
    for (std::size_t i = 0; i < funcs.size(); ++i)
        if (!funcs[i].readFromByteStream(stream))
            throw std::domain_error("bytecode stream: function " + std::to_string(i) + " is broken");
    std::string error;
    // The last check before the members change. It runs on the local tables because an instruction
    // can only be judged once the variable and function counts are known.
    if (!BytecodeVerifier::check(code, vars.size(), funcs.size(), error))
        throw std::domain_error("bytecode stream: " + error);

    // Records that existed keep what the stream does not carry.
    entryPc = static_cast<std::int32_t>(entry);
    // Resizing keeps the leading records, and the loop assigns field by field; replacing whole
    // records would wipe their other fields. The two tables below are handled the same way.
    instructions.resize(code.size());
    for (std::size_t i = 0; i < code.size(); ++i) {
        instructions[i].opcode = code[i].opcode;
        instructions[i].operands = std::move(code[i].operands);
    }
    variables.resize(vars.size());
    for (std::size_t i = 0; i < vars.size(); ++i) {
        variables[i].external = vars[i].external;
        variables[i].initialValues = std::move(vars[i].initialValues);
        variables[i].name = std::move(vars[i].name);
        variables[i].size = vars[i].size;
    }
    functions.resize(funcs.size());
    for (std::size_t i = 0; i < funcs.size(); ++i)
        functions[i].name = std::move(funcs[i].name);
    // Comes last, when the entry and all three tables belong to the new module.
    decode();
}

std::string ScriptMachine::toHexText() const
{
    if (instructions.empty())
        return std::string();
    std::vector<char> bytes;
    ByteBuffer buffer(&bytes);
    // fromHexText must use the same byte order; read the other way round, the version 1 would come
    // out as 16777216 and be rejected.
    ByteStream stream(&buffer, ByteStream::BigEndian);
    writeToByteStream(stream);
    for (const auto &f : functions)
        LogMessage(7) << "func: " << f.name;
    static const char digits[] = "0123456789abcdef";
    std::string text;
    const auto n = static_cast<std::size_t>(buffer.size());
    text.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        // Plain char may be signed, and a negative value would index outside the digits. The byte
        // 167 gives 10 and 7, written as "a7".
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Returns false for a character that is not a hex digit, before the module is touched, and for any
// stream that readFromByteStream rejects.
bool ScriptMachine::fromHexText(const std::string &text)
{
    std::vector<char> bytes;
    bytes.reserve(text.size() / 2);
    // An odd last character is ignored.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int high = hexDigitValue(text[i]);
        const int low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    ByteBuffer buffer(&bytes);
    ByteStream stream(&buffer, ByteStream::BigEndian);
    stream.rewind();
    try {
        readFromByteStream(stream);
    } catch (const std::exception &) {
        // The reason is dropped here; a caller that needs the message has to call
        // readFromByteStream itself.
        return false;
    }
    return true;
}
