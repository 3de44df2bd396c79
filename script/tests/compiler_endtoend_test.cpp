// Scripts compiled, linked and run through the compile driver in all three
// modes: output, error text, final host variables, host functions, the
// instruction limit and the bytecode round trip.

#include "builtinsignatures.h"
#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "script/frontend/driver/scriptcompiler.h"
#include "script/vm/debugger/runtimenode.h"
#include "script/vm/scriptmachine.h"
#include "script/vm/standardlibrary.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// A variable the script sees by name and type, with the value it holds before the first run.
struct HostVariable
{
    const char* name;
    const char* type;
    ScriptVariant initial;
};

// The value and its type tag are given together, so that the stored variant matches the type named
// in the declaration.
ScriptVariant i32(int v)
{
    ScriptVariant x;
    x.setValue(std::int32_t(v), SVT_INT32);
    return x;
}

ScriptVariant real(double v)
{
    ScriptVariant x;
    x.setValue(v, SVT_FLOAT64);
    return x;
}

ScriptVariant text(const char* v)
{
    ScriptVariant x;
    x.setValue(std::string(v), SVT_STRING);
    return x;
}

// A compiler with the built-ins declared and the host variables bound to
// storage of the test's own.
struct Host
{
    ScriptCompiler compiler;
    // Keyed by the name as the test wrote it. The machine is given the addresses of these vectors,
    // which stay put because a std::map does not move its elements; the Host must therefore
    // outlive each run that uses them.
    std::map<std::string, std::vector<ScriptVariant>> storage;

    // Names and types are passed as one flat list, name then type, and each variable gets a vector
    // with a single element.
    explicit Host(int mode, const std::vector<HostVariable>& variables = {})
    {
        compiler.setMode(mode);
        compiler.addFunctionDeclarations(builtinSignatures(), QString());
        QStringList pairs;
        for (const HostVariable& v : variables) {
            pairs << v.name << v.type;
            storage[v.name] = {v.initial};
        }
        compiler.addExternalVariablePairs(pairs);
    }

    // Wraps each text in a map under "text", the form the driver takes, and compiles them together
    // in the order given. The variables are bound afterwards, also when the compile failed.
    bool compile(const QStringList& texts)
    {
        DataTree entries;
        entries.setKind(DataTree::List);
        for (const QString& t : texts) {
            DataTree e;
            e["text"] = DataTree(t);
            entries.append(e);
        }
        const bool ok = compiler.compile(entries);
        for (auto& [name, values] : storage) {
            QString bound = QString::fromStdString(name);
            // In expression mode the script text is rewritten before parsing, so a variable
            // declared as "a#b" is known to the program as "a_b" and has to be bound under that
            // name. The key in storage keeps the '#'.
            if (compiler.mode() == ScriptCompiler::ExpressionMode)
                bound.replace('#', '_');
            // Names are bound in lower case, so "Level" in the declaration and "level" in the
            // script reach the same storage.
            compiler.machine()->bindVariable(bound.toLower().toStdString(), &values, 0);
        }
        return ok;
    }

    QString messagesText() const
    {
        QStringList out;
        for (const CompilerMessage& m : compiler.messageList().messages)
            out << m.toString(true);
        return out.join("\n");
    }
};

// One script with everything expected of it. When compiles is false, only the message and the
// refusal to run are checked, and runs, output and finals have no effect.
struct EndToEndCase
{
    const char* name;
    int mode;
    QStringList texts;
    std::vector<HostVariable> variables;
    bool compiles;
    bool runs;
    const char* output;   // the whole output text
    const char* error;    // a part of the error text or the messages; "" for none
    // Looked up in the storage of the Host, so the keys are the names as declared, including case
    // and '#'.
    std::map<std::string, ScriptVariant> finals;
};

TEST(ScriptCompilerEndToEnd, Table)
{
    // The expected numbers can be checked by hand: the Pascal loop adds 1 + 4 + 9 + 16 = 30, the
    // ST loop adds the even values 2 + 4 = 6, and 16#10 + 1 is 17. The output has a blank before
    // each line end because writeln puts one after its value.
    const std::vector<EndToEndCase> cases = {
        {"pascal hello", 0, {"program p; begin writeln('hi') end."}, {}, true, true, "hi \n", "", {}},
        {"pascal host variable", 0, {"program p; begin level := level * 2 + 1 end."},
         {{"Level", "int", i32(20)}}, true, true, "", "", {{"Level", i32(41)}}},
        {"pascal routine and loop", 0,
         {"program p; var i, s: int;\nfunction Sq(x: int): int; begin Result := x * x end;\n"
          "begin s := 0; for i := 1 to 4 do s := s + Sq(i); writeln(s) end."},
         {}, true, true, "30 \n", "", {}},
        {"pascal built-in call", 0, {"program p; begin out := Sqrt(16.0) + Abs(-2.0) end."},
         {{"out", "real", real(0)}}, true, true, "", "", {{"out", real(6)}}},
        {"st library function", 1,
         {"FUNCTION Twice : INT VAR_INPUT x : INT; END_VAR Twice := x + x; END_FUNCTION",
          "PROGRAM main writeln(Twice(21)); END_PROGRAM"},
         {}, true, true, "42 \n", "", {}},
        {"pascal run-time error", 0, {"program p; var a, b: int; begin b := 0; a := 7 div b; writeln(a) end."},
         {}, true, false, "", "division by zero", {}},
        {"pascal undeclared name", 0, {"program p; begin nowhere := 1 end."}, {}, false, false, "",
         "nowhere", {}},
        {"st program", 1,
         {"FUNCTION Add3 : INT VAR_INPUT x : INT; END_VAR Add3 := x + 3; END_FUNCTION\n"
          "PROGRAM main VAR i : INT; END_VAR i := Add3(4); writeln(i); total := i * 2; END_PROGRAM"},
         {{"total", "int", i32(0)}}, true, true, "7 \n", "", {{"total", i32(14)}}},
        {"st if and while", 1,
         {"PROGRAM main VAR i, s : INT; END_VAR s := 0; i := 0;\n"
          "WHILE i < 5 DO i := i + 1; IF i MOD 2 = 0 THEN s := s + i; END_IF END_WHILE; writeln(s); END_PROGRAM"},
         {}, true, true, "6 \n", "", {}},
        {"expression decimal comma", 2, {"_Result:=1,5"}, {{"_Result", "real", real(0)}}, true, true, "", "",
         {{"_Result", real(1.5)}}},
        {"expression call keeps comma", 2, {"_Result:=pow(2,3)"}, {{"_Result", "real", real(0)}}, true, true, "",
         "", {{"_Result", real(8)}}},
        {"expression hash name", 2, {"_Result:=a#b*2"},
         {{"_Result", "real", real(0)}, {"a#b", "real", real(2.25)}}, true, true, "", "",
         {{"_Result", real(4.5)}}},
        {"expression string keeps its comma", 2, {"_Result:='a,b#c'"}, {{"_Result", "string", text("")}}, true,
         true, "", "", {{"_Result", text("a,b#c")}}},
        {"expression based literal", 2, {"_Result:=16#10+1"}, {{"_Result", "int", i32(0)}}, true, true, "", "",
         {{"_Result", i32(17)}}},
    };
    for (const EndToEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own compiler and storage, so neither declarations nor final values
        // leak into the next.
        Host host(c.mode, c.variables);
        const bool compiled = host.compile(c.texts);
        EXPECT_EQ(compiled, c.compiles) << host.messagesText().toStdString();
        if (!c.compiles) {
            EXPECT_TRUE(host.messagesText().contains(c.error)) << host.messagesText().toStdString();
            EXPECT_FALSE(host.compiler.machineRunnable());
            continue;
        }
        // A row that should have compiled has already failed above; running it would only add
        // errors that follow from the first.
        if (!compiled)
            continue;
        EXPECT_EQ(host.compiler.run(true), c.runs) << host.compiler.output(0).toStdString();
        // Holds for the division by zero too: a run ended by an error counts as finished, unlike
        // one stopped by the instruction limit.
        EXPECT_TRUE(host.compiler.isFinished());
        // Channel 1 is the script's output and channel 0 its error text, compared apart so that
        // neither can hide in the other.
        EXPECT_EQ(host.compiler.output(1).toStdString(), c.output);
        if (*c.error) {
            EXPECT_TRUE(host.compiler.output(0).contains(c.error)) << host.compiler.output(0).toStdString();
        } else {
            EXPECT_EQ(host.compiler.output(0).toStdString(), "");
        }
        for (const auto& [name, expected] : c.finals) {
            SCOPED_TRACE(name);
            // Indexing a map with a name it lacks creates an empty vector, so this also catches a
            // misspelt name before element 0 is read.
            ASSERT_EQ(host.storage[name].size(), 1u);
            EXPECT_EQ(host.storage[name][0].toText(), expected.toText());
        }
    }
}

// The same text is refused as ST and accepted as Pascal. For a mode number the driver does not
// know, compile reports success yet produces no instructions, so a caller has to ask
// machineRunnable and not rely on the result alone.
TEST(ScriptCompilerEndToEnd, ModesDifferInWhatTheyAccept)
{
    const QString pascal = "program p; begin writeln(1) end.";
    Host st(1);
    EXPECT_FALSE(st.compile({pascal}));
    Host pas(0);
    EXPECT_TRUE(pas.compile({pascal}));
    EXPECT_TRUE(pas.compiler.machineRunnable());
    Host other(7);
    EXPECT_TRUE(other.compile({pascal}));
    EXPECT_TRUE(other.compiler.machine()->instructions.empty());
    EXPECT_FALSE(other.compiler.machineRunnable());
}

// The first three entries come to nothing: an empty text, blanks only, and one whose content a
// directive removes. The failing program is fourth in the list but is reported as block 0, so
// block numbers in messages are not indexes into the list given.
TEST(ScriptCompilerEndToEnd, BlankEntriesTakeNoBlockIndex)
{
    Host host(0);
    EXPECT_FALSE(host.compile({"", "  \r\n", "{$IFDEF NEVER}\r\nunit x;\r\n{$ENDIF}", "program p; begin nowhere := 1 end."}));
    ASSERT_GT(host.compiler.messageList().messages.size(), 0);
    EXPECT_EQ(host.compiler.messageList().messages.first().pos.block, 0);
}

// Code is generated only from complete trees: after a syntax error the
// user sees that error alone, not what the generator makes of the rest.
TEST(ScriptCompilerEndToEnd, ASyntaxErrorIsTheOnlyMessage)
{
    // The message is the "line:column: " start of the one error expected, counted from 1. An error
    // at the end of the text points one past it: "_Result:=sin(1) + 2 *" has 21 characters, so the
    // column is 22.
    struct Case
    {
        int mode;
        QStringList texts;
        const char *message;
    };
    const std::vector<Case> cases = {
        {2, {"_Result:=sin(1) + 2 *"}, "1:22: "},
        {2, {"_Result:=(1 + 2"}, "1:16: "},
        {0, {"program p; var x: int; begin x := 2 * ; writeln(x) end."}, "1:39: "},
        // Routines before the error are compiled while the rest is parsed;
        // what the generator said of them goes.
        {0,
         {"program p; procedure A; begin nowhere := 1 end;\nvar x: int; begin x := 2 * ; writeln(x) end."},
         "2:28: "},
        {0, {"program p; begin x := ; end.", "program q; procedure A; begin nowhere := 1 end; begin A() end."},
         "1:23: "},
        {1, {"PROGRAM main VAR i : INT; END_VAR i := 2 * ; END_PROGRAM"}, "1:44: "},
        // The library block is partial; the program using it is not compiled.
        {1, {"FUNCTION Twice : INT VAR_INPUT x : INT; END_VAR Twice := x + ; END_FUNCTION",
             "PROGRAM main writeln(Twice(21)); END_PROGRAM"}, "1:62: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.texts.join(" | ").toStdString());
        // Declared for every row although only the expressions use it; without it those rows would
        // have an undeclared name as a second possible error.
        Host host(c.mode, {{"_Result", "real", real(0)}});
        EXPECT_FALSE(host.compile(c.texts));
        const QString messages = host.messagesText();
        // The count is the real check: the undeclared "nowhere" in some rows would raise a second
        // message if the generator's findings were kept.
        EXPECT_EQ(host.compiler.messageList().messages.size(), 1) << messages.toStdString();
        EXPECT_TRUE(messages.contains(c.message)) << messages.toStdString();
        EXPECT_FALSE(host.compiler.machineRunnable());
    }
}

// The second block is correct by itself, so an empty instruction list shows that one broken block
// discards the result of the whole compile.
TEST(ScriptCompilerEndToEnd, AFailingLibraryBlockLeavesNoInstructions)
{
    Host host(0);
    host.compiler.setMode(1);
    EXPECT_FALSE(host.compile({"FUNCTION Broken : INT Broken := ; END_FUNCTION",
                               "PROGRAM main writeln(1); END_PROGRAM"}));
    EXPECT_TRUE(host.compiler.machine()->instructions.empty());
    EXPECT_FALSE(host.compiler.machineRunnable());
}

// Both routines are announced with forward but never get a body, and each is called twice. The
// report comes once for each name, in lower case, with position -1:-1 because it belongs to no
// single place in the text.
TEST(ScriptCompilerEndToEnd, UnresolvedFunctionsReportOncePerName)
{
    Host host(0);
    EXPECT_FALSE(host.compile({"program p; function F(x: int): int; forward;\n"
                               "procedure G; forward;\n"
                               "begin writeln(F(1)); writeln(F(2)); G(); G() end."}));
    QStringList unresolved;
    for (const CompilerMessage& m : host.compiler.messageList().messages)
        if (m.text.startsWith("Unresolved function:"))
            unresolved << m.toString(false);
    // Sorted so that the test does not depend on the order in which the names are reported.
    unresolved.sort();
    EXPECT_EQ(unresolved.join("|").toStdString(), "-1:-1: Unresolved function:f|-1:-1: Unresolved function:g")
        << host.messagesText().toStdString();
}

// Both functions are called twice, in opposite nesting. Every call of a name must use the same
// entry in the machine's function table, since a host binds one implementation to that name.
TEST(ScriptCompilerEndToEnd, HostFunctionsBindAndShareOneIndex)
{
    Host host(0);
    host.compiler.addFunctionDeclarations({"Scale(x:int):int", "Offset(x:int):int"}, QString());
    ASSERT_TRUE(host.compile({"program p; begin writeln(Offset(Scale(2)) + Scale(Offset(1))) end."}))
        << host.messagesText().toStdString();
    const auto& functions = host.compiler.machine()->functions;
    int scaleCount = 0;
    for (const auto& f : functions)
        scaleCount += f.name == "scale";
    EXPECT_EQ(scaleCount, 1);
    // Arguments are evaluated first, so the inner call comes first.
    ASSERT_FALSE(functions.empty());
    EXPECT_EQ(functions[0].name, "scale");

    // Binding follows the compile and comes before the run. It accepts the name in the host's own
    // case although the table holds it in lower case.
    host.compiler.bindFunction("Scale", [](const ScriptSlots& results, const ScriptSlots& args) {
        results.at(0)->setValue(std::int32_t(args.at(0)->toInt32() * 10));
    });
    QMap<QString, BuiltinFunction> more;
    more["offset"] = [](const ScriptSlots& results, const ScriptSlots& args) {
        results.at(0)->setValue(std::int32_t(args.at(0)->toInt32() + 1));
    };
    // A host can pass its whole set of functions: one that the script never calls does no harm to
    // the run.
    more["notcalled"] = [](const ScriptSlots&, const ScriptSlots&) {};
    host.compiler.bindFunctions(more);
    EXPECT_TRUE(host.compiler.run(true)) << host.compiler.output(0).toStdString();
    // The left part is Scale(2) = 20, then Offset gives 21; the right part is Offset(1) = 2, then
    // Scale gives 20.
    EXPECT_EQ(host.compiler.output(1).toStdString(), "41 \n"); // 21 + 20
}

// A declaration is enough to compile a call. The lack of an implementation shows only when run
// links the program, and the error text then names the function in lower case.
TEST(ScriptCompilerEndToEnd, UnboundHostFunctionFailsTheLink)
{
    Host host(0);
    host.compiler.addFunctionDeclarations({"Missing(x:int):int"}, QString());
    ASSERT_TRUE(host.compile({"program p; begin writeln(Missing(2)) end."}));
    EXPECT_FALSE(host.compiler.run(true));
    EXPECT_TRUE(host.compiler.output(0).contains("missing"));
}

// Reaching the limit is not an error: run returns true and isFinished tells whether the script
// came to its end. A host loops as below, calling run until it is finished.
TEST(ScriptCompilerEndToEnd, TheInstructionLimitStopsAndTheNextRunContinues)
{
    Host host(0);
    ASSERT_TRUE(host.compile({"program p; var i, s: int;\n"
                              "begin s := 0; for i := 1 to 300 do s := s + i; writeln(s) end."}));
    host.compiler.setInstructionLimit(100);
    int runs = 0;
    QByteArray output;
    do {
        ASSERT_TRUE(host.compiler.run(true)) << host.compiler.output(0).toStdString();
        // The output is collected after each run. The writeln comes last in the script, so the
        // pieces together hold the sum 300 * 301 / 2 = 45150 exactly once.
        output += host.compiler.output(1);
        ++runs;
        if (runs == 1) {
            EXPECT_FALSE(host.compiler.isFinished());
        }
    } while (!host.compiler.isFinished() && runs < 10000);
    // Also guards against a limit that has no effect, when the whole loop would finish in the
    // first run. The bound of 10000 above ends the test if a run never makes progress.
    EXPECT_GT(runs, 2);
    EXPECT_EQ(output.toStdString(), "45150 \n");
}

// The initial value must be set once and not again on each continued run: 5 plus 50 steps is 55,
// and setting it anew after a stop would lose the steps made so far.
TEST(ScriptCompilerEndToEnd, StaticsSurviveAStopAtTheLimit)
{
    Host host(1);
    ASSERT_TRUE(host.compile({"PROGRAM main VAR RETAIN n : INT := 5; END_VAR VAR i : INT; END_VAR\n"
                              "FOR i := 1 TO 50 DO n := n + 1; END_FOR; writeln(n); END_PROGRAM"}))
        << host.messagesText().toStdString();
    host.compiler.setInstructionLimit(40);
    QByteArray output;
    int runs = 0;
    do {
        ASSERT_TRUE(host.compiler.run(true));
        output += host.compiler.output(1);
    } while (!host.compiler.isFinished() && ++runs < 10000);
    // Here runs counts the stops and not the runs, because the increment is skipped once the
    // script is finished; more than one means it was interrupted at least twice.
    EXPECT_GT(runs, 1);
    EXPECT_EQ(output.toStdString(), "55 \n");
}

// Compares a machine read back from the bytes with the one that compiled them, first by its dump
// and then by what it prints.
TEST(ScriptCompilerEndToEnd, BytecodeRoundTrip)
{
    Host host(0);
    ASSERT_TRUE(host.compile({"program p; var i, s: int;\nfunction Sq(x: int): int; begin Result := x * x end;\n"
                              "begin s := 0; for i := 1 to 3 do s := s + Sq(i); writeln(s, ' ', Sqrt(s * 1.0)) end."}));
    const QByteArray bytes = host.compiler.bytecode();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(host.compiler.machineHexText(), bytes.toHex());

    ScriptMachine loaded;
    ByteBuffer buffer(bytes.constData(), bytes.constData() + bytes.size());
    // The byte order has to be the one the bytecode was written in, or multi-byte values would be
    // read reversed.
    ByteStream stream(&buffer, ByteStream::BigEndian);
    loaded.readFromByteStream(stream);
    EXPECT_EQ(loaded.toHexText(), host.compiler.machineHexText().toStdString());

    std::ostringstream out, err;
    loaded.outputStream = &out;
    loaded.errorStream = &err;
    // The bytecode names the functions it calls but does not contain the host's implementations,
    // so they are registered before link looks them up. The order from here is fixed: register,
    // link, allocate the statics, run.
    StandardLibrary::registerBuiltins(&loaded);
    ASSERT_TRUE(loaded.link()) << err.str();
    loaded.allocateStatics();
    loaded.run();
    // The compiling side runs only now and serves as the reference, so the test needs no literal
    // for the square root of 14.
    ASSERT_TRUE(host.compiler.run(true));
    EXPECT_EQ(out.str(), host.compiler.output(1).toStdString());
    EXPECT_EQ(err.str(), "");
}

TEST(ScriptCompilerEndToEnd, ADebugDumpThatThrowsDoesNotFailTheCompile)
{
    Host host(0);
    // The saved form of the tree has no form for a uses part.
    const QString text = "program p; uses extra; begin writeln(1) end.";
    // All dumps are switched on together, so each is attempted for this program; the compile
    // result, the runnable state and the output must be as without them.
    host.compiler.setOptions(ScriptCompiler::DumpTreeOption | ScriptCompiler::DumpSymbolsOption |
                             ScriptCompiler::DumpListingOption | ScriptCompiler::DumpMessagesOption);
    EXPECT_TRUE(host.compile({text})) << host.messagesText().toStdString();
    EXPECT_TRUE(host.compiler.machineRunnable());
    EXPECT_TRUE(host.compiler.run(true));
    EXPECT_EQ(host.compiler.output(1).toStdString(), "1 \n");
}

TEST(ScriptCompilerEndToEnd, VariablesForTheEditorsRunTimeTree)
{
    Host host(0, {{"Level", "int", i32(0)}, {"Flow", "real", real(0)}});
    ASSERT_TRUE(host.compile({"program p;\nfunction Sq(x: int): int; var y: int; begin y := x; Result := y * y end;\n"
                              "begin level := Sq(3) end."}))
        << host.messagesText().toStdString();
    // Joins the ids of the direct children in order, so one comparison checks names, number and
    // sequence.
    auto ids = [](const RuntimeNode& node) {
        QStringList out;
        for (const RuntimeNode* child : node.children)
            out << child->id;
        return out.join(",").toStdString();
    };
    RuntimeNode globals;
    host.compiler.fillGlobalVariables(&globals);
    // Host variables count as globals and appear in lower case, in the order they were declared
    // and not alphabetically.
    EXPECT_EQ(ids(globals), "level,flow");

    // The scope of the routine's first instruction holds its result,
    // parameter and local.
    const Scope* routine = nullptr;
    // The routine is found by the label on its instruction, which is its name in lower case; the
    // scope attached there is what a debugger would pass in.
    for (const ScriptInstruction& in : host.compiler.machine()->instructions)
        if (in.label() == "sq")
            routine = in.scope();
    ASSERT_NE(routine, nullptr);
    RuntimeNode frame;
    host.compiler.fillScopeVariables(&frame, routine);
    EXPECT_EQ(ids(frame), "result,x,y");
    RuntimeNode none;
    // A null scope is allowed and adds no children, so a caller without a current routine needs no
    // check of its own.
    host.compiler.fillScopeVariables(&none, nullptr);
    EXPECT_TRUE(none.children.isEmpty());
}

// The program text alone does not define Two, so it compiles only if the libraries set before are
// put in front of it. Here compileText is called on the compiler directly, since the Host's own
// compile passes just the texts it is given.
TEST(ScriptCompilerEndToEnd, CompileTextPutsTheLibrariesFirst)
{
    Host host(1);
    DataTree libraries;
    libraries.setKind(DataTree::List);
    libraries.append(DataTree());
    libraries[0]["text"] = DataTree("FUNCTION Two : INT Two := 2; END_FUNCTION");
    host.compiler.setLibraries(libraries);
    // The list is handed back as it was set, not in a processed form.
    EXPECT_EQ(host.compiler.libraries(), libraries);
    ASSERT_TRUE(host.compiler.compileText("PROGRAM main writeln(Two() + Two()); END_PROGRAM", false))
        << host.messagesText().toStdString();
    EXPECT_TRUE(host.compiler.run(true));
    EXPECT_EQ(host.compiler.output(1).toStdString(), "4 \n");
}

} // namespace
