// Fuzzes the whole compiler with any text. The first byte picks the mode:
// Pascal as one entry, Pascal split into two entries (the second byte says
// where), Structured Text, or one expression; the rest is the text. The
// host declares the built-ins and a few variables. A text that compiles
// runs under an instruction limit through the compiler; its bytecode must
// read back into a module that writes the same bytes, and that module runs
// in the lean loop and in the checked loop alike.

#include "scriptmachinediff.h"
#include "scriptmachinesetup.h"

#include "config/document/datatree.h"
#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "script/frontend/driver/scriptcompiler.h"
#include "script/vm/scriptmachine.h"
#include "script/vm/standardlibrary.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

QStringList builtinSignatures()
{
    QStringList out;
    for (const std::string &s : StandardLibrary::signatures())
        out << QString::fromStdString(s);
    return out;
}

DataTree entriesOf(const QStringList &texts)
{
    DataTree entries;
    entries.setKind(DataTree::List);
    for (const QString &t : texts) {
        DataTree e;
        e["text"] = DataTree(t);
        entries.append(e);
    }
    return entries;
}

bool load(ScriptMachine &m, const QByteArray &bytes)
{
    ByteBuffer buffer(bytes.constData(), bytes.constData() + bytes.size());
    ByteStream stream(&buffer, ByteStream::BigEndian);
    try {
        m.readFromByteStream(stream);
        return true;
    } catch (const std::domain_error &e) {
        std::fprintf(stderr, "compiled bytecode not read back: %s\n", e.what());
        std::abort();
    }
}

QByteArray saved(const ScriptMachine &m)
{
    std::vector<char> bytes;
    ByteBuffer buffer(&bytes);
    ByteStream stream(&buffer, ByteStream::BigEndian);
    m.writeToByteStream(stream);
    return QByteArray(bytes.data(), static_cast<int>(buffer.size()));
}

// The clock is the one built-in whose answer changes between two runs.
void fixedClock(const ScriptSlots &results, const ScriptSlots &)
{
    if (!results.empty() && results[0])
        results[0]->setValue(std::int64_t(1700000000000000), SVT_INT64);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), int(size - 2));
    QStringList texts{text};
    int mode = ScriptCompiler::PascalMode;
    switch (data[0] & 3) {
    case 1: {
        const int cut = int(data[1]) * text.size() / 255;
        texts = QStringList{text.left(cut), text.mid(cut)};
        break;
    }
    case 2:
        mode = ScriptCompiler::StructuredTextMode;
        break;
    case 3:
        mode = ScriptCompiler::ExpressionMode;
        break;
    default:
        break;
    }

    ScriptCompiler compiler;
    compiler.setMode(mode);
    compiler.addFunctionDeclarations(builtinSignatures(), QString());
    compiler.addExternalVariablePairs({"Level", "real", "Count", "int", "Name", "string", "Flag", "bool", "Small",
                                       "int8", "Wide", "uint64"});
    if (!compiler.compile(entriesOf(texts)))
        return 0;
    const QByteArray bytes = compiler.bytecode();

    {
        ScriptMachine reloaded;
        load(reloaded, bytes);
        if (saved(reloaded) != bytes) {
            std::fprintf(stderr, "compiled bytecode reads back to another module\n");
            std::abort();
        }
    }

    // The compiler's own run, with its host variables unbound storage.
    std::vector<ScriptVariant> hostValues;
    compiler.machine()->bindFunction("now", fixedClock);
    compiler.machine()->allocateExternals(hostValues);
    machinefuzz::capRun(*compiler.machine());
    compiler.setInstructionLimit(2000);
    compiler.run(true);

    auto prepare = [&bytes](ScriptMachine &m, std::vector<ScriptVariant> &externals) {
        load(m, bytes);
        machinefuzz::capRun(m);
        m.bindFunction("now", fixedClock);
        StandardLibrary::registerBuiltins(&m);
        return machinefuzz::linkAndReset(m, externals);
    };
    machinediff::checkLeanMatchesChecked(prepare, 53, 40);
    machinediff::checkLeanMatchesChecked(prepare, 3000, 0);
    return 0;
}
