// The compile driver's host declarations, tokenizing and expression
// rewrites: what the editor and the hosts see without running a script.

#include "builtinsignatures.h"
#include "script/frontend/driver/expressionrewrite.h"
#include "script/frontend/driver/scriptcompiler.h"
#include "script/frontend/driver/signaturetext.h"
#include "script/frontend/scope.h"
#include "script/frontend/symboltable.h"
#include "script/vm/scriptmachine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sstream>
#include <string>

namespace {

// Collapses each run of whitespace to one blank, so the expected texts below do not depend on how
// the emitter breaks or indents lines.
std::string jsonOf(const DataTree& tree)
{
    QString text;
    tree.emitText(text, true, 0);
    return text.simplified().toStdString();
}

// Each row is one whole rewrite. A comma between digits becomes a decimal point unless it
// separates the arguments of a call, and a '#' becomes '_' unless it belongs to a string, a based
// literal or a character code. So "16#ff" stays because ff are digits of base 16, while "16#g"
// turns into the name "16_g".
TEST(ExpressionRewrite, LeavesLiteralsAlone)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"x := 1,5", "x := 1.5"},
        {"x := pow(2,3)", "x := pow(2,3)"},
        {"a#b := c#1 + 2", "a_b := c_1 + 2"},
        {"x := 'a,b#c'", "x := 'a,b#c'"},        // string untouched
        {"x := 'it''s, #1' + y#z", "x := 'it''s, #1' + y_z"},
        {"x := 16#ff + 2#101 + 8#17", "x := 16#ff + 2#101 + 8#17"}, // based literals
        {"x := #13", "x := #13"},                 // character code
        {"x := 216#1", "x := 216#1"},             // 216, then the character code #1
        {"x := 16#g", "x := 16_g"},               // a prefix without a digit
        {"#x := 1", "_x := 1"},
        {"x := 'open", "x := 'open"},             // unterminated string
    };
    for (const auto& c : cases) {
        // Names the row in a failure message; without it every row would fail at the same source
        // line with nothing to tell them apart.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ExpressionRewrite::apply(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
    }
}

// One text to tokenize and the complete token list expected for it, in order; a missing or surplus
// token fails the row.
struct TokenCase
{
    const char* name;
    int mode;
    QString text;
    // class, flags, position, length per token
    std::vector<std::array<int, 4>> tokens;
};

// In the flags 1 opens a block, 2 closes one and 3 does both, as ELSE does. Positions count
// characters of the text after directives are cut out but with line breaks kept: in the last row
// three CR LF pairs remain before "begin", which gives position 6. Comments, by contrast, still
// count, so the "end" behind two of them stands at 23.
TEST(ScriptCompilerTokenize, ClassesFlagsAndPositions)
{
    const std::vector<TokenCase> cases = {
        {"st if", 1, "if a then b := 1; end_if",
         {{1, 1, 0, 2}, {5, 0, 3, 1}, {1, 0, 5, 4}, {5, 0, 10, 1}, {2, 0, 12, 2}, {4, 0, 15, 1}, {0, 0, 16, 1},
          {1, 2, 18, 6}}},
        {"based and strings", 0, "x := 16#ff + 'a' + #13 + 1.5",
         {{5, 0, 0, 1}, {2, 0, 2, 2}, {0, 0, 5, 5}, {2, 0, 11, 1}, {3, 0, 13, 3}, {2, 0, 17, 1}, {3, 0, 19, 3},
          {2, 0, 23, 1}, {4, 0, 25, 3}}},
        {"else opens and closes", 0, "ELSE", {{1, 3, 0, 4}}},
        {"comments give nothing", 0, "begin // note\r\n(* x *) end", {{1, 1, 0, 5}, {1, 2, 23, 3}}},
        {"mux keywords are not keywords", 1, "MUX", {{0, 0, 0, 3}}},
        {"other operators have no class", 0, "a += b", {{5, 0, 0, 1}, {0, 0, 2, 2}, {5, 0, 5, 1}}},
        {"directives removed, lines kept", 0, "{$IFDEF X}\r\nvar\r\n{$ENDIF}\r\nbegin",
         {{1, 1, 6, 5}}},
    };
    ScriptCompiler compiler;
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        compiler.setMode(c.mode);
        // A new list for each row is needed because tokenize adds to the list it is given; a
        // shared one would carry the tokens of earlier rows along.
        QList<TokenInfo> tokens;
        compiler.tokenize(c.text, tokens);
        // Copied into plain arrays so that one comparison covers the whole list and a failure
        // prints both sides.
        std::vector<std::array<int, 4>> got;
        for (const TokenInfo& t : tokens)
            got.push_back({t.tokenClass, t.blockFlags, t.position, t.length});
        EXPECT_EQ(got, c.tokens);
    }
}

// The caller has to clear the list when it wants a fresh start. Positions are not carried on from
// one call to the next: 'c' is the third token in the list, yet its position is 2, counted within
// "b c".
TEST(ScriptCompilerTokenize, AppendsToWhatTheListHolds)
{
    ScriptCompiler compiler;
    QList<TokenInfo> tokens;
    compiler.tokenize("a", tokens);
    compiler.tokenize("b c", tokens);
    ASSERT_EQ(tokens.size(), 3);
    EXPECT_EQ(tokens[2].position, 2);
}

// The signature reader against the patterns it stands for, on texts a host
// writes and on odd ones: the same parts, or none, for each.
TEST(SignatureText, ReadsWhatTheSignaturePatternMatches)
{
    // Groups 2, 3, 4 and 6 are class, name, parameters and result type; 1 and 5 only hold the
    // optional punctuation. The pattern is not anchored, so "Obj.Sub.Call(x)" matches from "Sub"
    // on and gives class Sub, name Call. A blank after the colon, as in "): real", leaves the type
    // empty but is still a match.
    const QRegularExpression signature(QStringLiteral("((\\w+)\\.)?(\\w+)\\s*\\(([^)]*)\\)(:(\\w+))?"));
    // Also unanchored, so the first match in the text counts: "t[07]x[9]" gives element t and
    // count 7. Brackets without digits, with a letter among them or without a name in front give
    // no match.
    const QRegularExpression array(QStringLiteral("(\\w+)\\s*\\[(\\d+)\\]"));
    const char* const texts[] = {
        "Sqrt(a:real):real", "Now():Int64", "Point.Move(dx:real; dy:real)", "  Len (a:string):int",
        "Sel(a:real;b:real;c:real): real", "Obj.Sub.Call(x)", "Name(x:int", "(x:int):int", "Name)(", "",
        "A.(x)", "A. B(x)", "x: int[12]", "buf : byte [ 4 ]", "word[]", "a[1b]", "[3]", "t[07]x[9]",
        "Get(var v:int[8]):bool:x", "Put(x)::int", "Put(x):_t1", "Ünï(x):int", "é.F(x)", "f\t(\nx\r):g",
    };
    for (const char* raw : texts) {
        const QString text = QString::fromUtf8(raw);
        SCOPED_TRACE(raw);
        const QRegularExpressionMatch m = signature.match(text);
        SignatureText s;
        // The patterns are the reference here, and the reader must agree on refusing as well as on
        // accepting. The offsets in s are compared only after a match.
        ASSERT_EQ(SignatureText::read(text, s), m.hasMatch());
        if (m.hasMatch()) {
            // Class and type are optional, and an unmatched group reports position -1, so these
            // are compared as text; the name takes part in every match and can be compared by
            // position and length.
            EXPECT_EQ(text.mid(s.classStart, s.classLength), m.captured(2));
            EXPECT_EQ(s.nameStart, m.capturedStart(3));
            EXPECT_EQ(s.nameLength, m.capturedLength(3));
            EXPECT_EQ(text.mid(s.paramsStart, s.paramsLength), m.captured(4));
            EXPECT_EQ(text.mid(s.typeStart, s.typeLength), m.captured(6));
        }
        const QRegularExpressionMatch a = array.match(text);
        QString element;
        // The pattern admits only digits, so -1 can never pass for a count that was read from the
        // text.
        int count = -1;
        ASSERT_EQ(SignatureText::readArray(text, element, count), a.hasMatch());
        if (a.hasMatch()) {
            EXPECT_EQ(element, a.captured(1));
            EXPECT_EQ(count, a.captured(2).toInt());
        }
    }
}

// Six texts go in and five functions come out: the one without brackets is skipped without
// disturbing the order of the rest. The indexes below follow from that: ReadFloat 0, Sin 1, Send
// 2, Beep 3, Run 4.
TEST(ScriptCompilerDeclarations, SignaturesBecomeHostFunctions)
{
    ScriptCompiler compiler;
    compiler.addFunctionDeclarations({"ReadFloat(lower:word;high:word;be:boolean):float", "Sin(a:real):real",
                                      "no signature here", "Msg.Send(VAR buf:byte[16]; n : int)",
                                      "Beep()"},
                                     QString());
    compiler.addFunctionDeclarations({"Run(x:int)"}, "Pump");
    const DataTree functions = compiler.functionDeclarations();
    ASSERT_EQ(functions.size(), 5);
    // A plain parameter carries only its name and type; the keys "ref" and "arraySize" are absent
    // rather than false or zero.
    EXPECT_EQ(jsonOf(functions.at(0)),
              "{ \"className\": \"\", \"name\": \"ReadFloat\", \"typeName\": \"float\", \"args\": [ "
              "{ \"name\": \"lower\", \"typeName\": \"word\" } , { \"name\": \"high\", \"typeName\": \"word\" } , "
              "{ \"name\": \"be\", \"typeName\": \"boolean\" } ] }");
    const DataTree send = functions.at(2);
    EXPECT_EQ(send.value("className").scalar().toString(), "Msg");
    // Two parameters are written but three are declared: a method gets a leading "self", passed by
    // reference and typed with its class, so the written ones start at index 1.
    ASSERT_EQ(send.value("args").size(), 3);
    EXPECT_EQ(send.value("args").at(0).value("name").scalar().toString(), "self");
    EXPECT_TRUE(send.value("args").at(0).value("ref").scalar().toBool());
    EXPECT_EQ(send.value("args").at(0).value("typeName").scalar().toString(), "Msg");
    // The keyword is recognised in capitals too, and "byte[16]" is split into the element type and
    // a size of its own.
    EXPECT_TRUE(send.value("args").at(1).value("ref").scalar().toBool());
    EXPECT_EQ(send.value("args").at(1).value("typeName").scalar().toString(), "byte");
    EXPECT_EQ(send.value("args").at(1).value("arraySize").scalar().toInt(), 16);
    EXPECT_EQ(send.value("args").at(2).value("name").scalar().toString(), "n");
    // A procedure is a function with an empty type name, not one without the entry's other parts.
    EXPECT_EQ(functions.at(3).value("typeName").scalar().toString(), "");
    EXPECT_EQ(functions.at(3).value("args").size(), 0);
    // The signature itself names no class here; it comes from the second argument of
    // addFunctionDeclarations.
    EXPECT_EQ(functions.at(4).value("className").scalar().toString(), "Pump");
    // The texts are kept exactly as the host wrote them, under the bare function name, so a method
    // is found by "Send" and not by "Msg.Send".
    EXPECT_EQ(compiler.signatures().value("Sin").scalar().toString(), "Sin(a:real):real");
    EXPECT_EQ(compiler.signatures().value("Send").scalar().toString(), "Msg.Send(VAR buf:byte[16]; n : int)");
}

// A list handed over (a temporary) keeps its ASCII texts in one block of its
// own; it declares what the same list kept by the host declares, whatever
// texts stand beside the ones held elsewhere.
TEST(ScriptCompilerDeclarations, HandedOverListsDeclareWhatSharedOnesDo)
{
    // Most rows mix ASCII texts with one holding wider characters, before or after the function
    // that is called, so that a text taken from the wrong place would show as a wrong name or an
    // undeclared function.
    const struct
    {
        QStringList list;
        const char* call; // a function of the list, named by a script
    } cases[] = {
        {{"Alpha(x: int): int", QString::fromUtf8("B\u0411ta(y: real): real"), "Gamma(): int"}, "Gamma()"},
        {{QString::fromUtf8("\u00dcber(a: int)"), "Plain(b: int): int"}, "Plain(1)"},
        {{"no signature", "Last(c: int): int", "Msg.Send(n: int)"}, "Last(2)"},
        {{"First(c: int): int", QString::fromUtf8("Z\u2202ro(): int")}, "First(3)"},
        // A name past the offsets an entry keeps is read from its text.
        {{"Close(c: int): int", QString(70000, QLatin1Char(';')) + "Distant(c: int):int"}, "Distant(4)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        ScriptCompiler shared;
        shared.addFunctionDeclarations(c.list, QString());
        ScriptCompiler handed;
        // The copy is made on purpose: it turns the list into a temporary and so takes the
        // handed-over path. Passing c.list as above would compare the shared path with itself.
        handed.addFunctionDeclarations(QStringList(c.list), QString());
        EXPECT_TRUE(handed.signatures() == shared.signatures());
        EXPECT_TRUE(handed.functionDeclarations() == shared.functionDeclarations());
        // Comparing the declarations is not enough, because the compiler also has to find the
        // function by name from a script. Nothing is bound or run here; compiling is the whole
        // check.
        const QString text = QStringLiteral("program p; begin writeln(%1) end.").arg(c.call);
        ASSERT_TRUE(shared.compileText(text, false)) << shared.messageList().messages.value(0).toString(true).toStdString();
        EXPECT_TRUE(handed.compileText(text, false));
        EXPECT_EQ(handed.messageList().messages.size(), shared.messageList().messages.size());
    }
}

// What a user would see of one script: the compile messages, and the normal output followed by the
// error text. The output stays empty when the script does not compile.
struct Outcome
{
    QStringList messages;
    std::string output;
};

// The built-ins, a declaration the symbol table refuses, a function named
// like a host variable and a host class with a method.
Outcome compileAndRun(const QString& text, bool declaredUpFront)
{
    // A compiler of its own for each call, so that nothing one run declared is already present
    // when the other way of declaring is tried.
    ScriptCompiler compiler;
    QStringList signatures = builtinSignatures();
    signatures << "Huge(a:int[2000000000]):int" << "Level():real";
    compiler.addFunctionDeclarations(signatures, QString());
    compiler.addExternalVariablePairs({"Level", "real"});
    DataTree fields;
    fields.setKind(DataTree::Map);
    fields["count"] = DataTree(QStringLiteral("int"));
    compiler.addClass("Pump", fields, {"Start(n:int)"});
    // What the editor's completion asks for: every name declared at once.
    compiler.symbolTable()->completionRequested = declaredUpFront;
    Outcome o;
    // Only a compiled script is run, but the messages below are collected either way, since
    // several rows are about the refusal itself.
    if (compiler.compileText(text, false)) {
        std::ostringstream output;
        std::ostringstream errors;
        compiler.prepareRun(true, nullptr, &output, &errors);
        compiler.machine()->run();
        o.output = output.str() + errors.str();
    }
    for (const CompilerMessage& m : compiler.messageList().messages)
        o.messages << m.toString(true);
    if (declaredUpFront) {
        // Confirms that the up-front run really declared everything, even for scripts that never
        // mention sqrt; otherwise the comparison could be between two runs that both declare on
        // first use.
        EXPECT_TRUE(compiler.symbolTable()->globalScope()->symbolNames().contains("sqrt", Qt::CaseInsensitive));
    }
    return o;
}

// Host functions outside a class are declared when a script first names one;
// every script compiles and runs as with all of them declared up front.
TEST(ScriptCompilerDeclarations, FunctionsDeclaredOnFirstUseAnswerAsDeclaredUpFront)
{
    // The rows cover calls in differing case, scripts that reuse a built-in name for a variable or
    // a routine, and names that are refused or unknown. In the first, 4 + 0 + 1 prints 5; in the
    // last, the roots give 2 and Sqr(3) gives 9, so 11. The message spellings are matched
    // literally.
    const struct
    {
        const char* text;
        const char* expected; // in the messages or the output
    } cases[] = {
        {"program p; function F(x: real): real; begin Result := SQRT(x) end;\n"
         "begin writeln(F(16) + sin(0) + Abs(-1)) end.",
         "5"},
        {"program p; var sin: real; begin sin := 1; writeln(sin) end.", "Dublicate ident:sin"},
        {"program p; function Len(s: string): int; begin Result := 1 end; begin writeln(Len('ab')) end.",
         "Function exists:Len"},
        {"program p; procedure Q; var pow: int; begin pow := 1 end; begin Q end.", "Dublicate ident:pow"},
        {"program p; begin writeln(Huge(1)) end.", "Huge"},
        {"program p; begin writeln(Level) end.", "Function call expression missing"},
        {"program p; begin writeln(Nowhere(1)) end.", "Nowhere"},
        {"program p; var x: real; begin x := Sqrt(Sqrt(16)) + Sqr(3); writeln(x) end.", "11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome onFirstUse = compileAndRun(c.text, false);
        const Outcome upFront = compileAndRun(c.text, true);
        EXPECT_EQ(onFirstUse.messages, upFront.messages);
        EXPECT_EQ(onFirstUse.output, upFront.output);
        // Some rows end in a message and others in output, so both are searched. This check is
        // needed beside the two comparisons, which would also hold if both ways failed alike.
        const QString all = onFirstUse.messages.join('\n') + QString::fromStdString(onFirstUse.output);
        EXPECT_TRUE(all.contains(c.expected)) << all.toStdString();
    }
}

// A later setExternalVariables changes the type of a name already declared and keeps the others:
// Level goes from real to int while Count remains. A trailing name without a type is dropped. A
// class without a comment is described by its name alone, and one whose name begins with two
// underscores is left out.
TEST(ScriptCompilerDeclarations, DescriptionsForTheEditor)
{
    ScriptCompiler compiler;
    compiler.addExternalVariablePairs({"Level", "real", "Count", "int", "dangling"});
    DataTree more;
    more["Level"] = DataTree("int");
    compiler.setExternalVariables(more);
    DataTree classes;
    classes["Pump"]["comment"] = DataTree("a pump");
    classes["Valve"]["fields"]["open"] = DataTree("bool");
    classes["__hidden"]["comment"] = DataTree("internal");
    compiler.setClasses(classes);
    const DataTree vars = compiler.externalVariableDescriptions();
    EXPECT_EQ(vars.value("Level").scalar().toString(), "Level: int");
    EXPECT_EQ(vars.value("Count").scalar().toString(), "Count: int");
    EXPECT_FALSE(vars.contains("dangling"));
    const DataTree described = compiler.classDescriptions();
    EXPECT_EQ(described.value("Pump").scalar().toString(), "Pump: a pump");
    EXPECT_EQ(described.value("Valve").scalar().toString(), "Valve");
    EXPECT_FALSE(described.contains("__hidden"));

    // One call empties both variables and classes, so a host that wants to keep either has to
    // declare it again.
    compiler.clearDeclarations();
    EXPECT_EQ(compiler.externalVariableDescriptions().mapSize(), 0);
    EXPECT_EQ(compiler.classDescriptions().mapSize(), 0);
}

TEST(ScriptCompilerDeclarations, TypeNamesIncludeHostClasses)
{
    ScriptCompiler compiler;
    DataTree fields;
    fields["speed"] = DataTree("real");
    // A field can be given as a type name alone, like speed, or as a map with type and size, which
    // is how an array of four is written.
    fields["history"]["type"] = DataTree("int");
    fields["history"]["size"] = DataTree(4);
    compiler.addClass("Pump", fields, {"Start(rpm:int):bool"});
    QStringList names;
    compiler.typeNames(names);
    EXPECT_TRUE(names.contains("pump", Qt::CaseInsensitive));
    EXPECT_TRUE(names.contains("int", Qt::CaseInsensitive));
    // Methods passed to addClass land in the same list as host functions and are told apart by
    // their class name.
    EXPECT_EQ(compiler.functionDeclarations().at(0).value("className").scalar().toString(), "Pump");
}

TEST(ScriptCompilerCompile, EmptyTextReturnsTheGivenResultAndTouchesNothing)
{
    ScriptCompiler compiler;
    // A failing compile comes first so that there is an error count to preserve; starting from
    // zero, a reset could not be told from leaving it alone.
    EXPECT_FALSE(compiler.compileText("program p; begin undefinedName := 1 end.", true));
    const int errors = compiler.messageList().errorCount;
    ASSERT_GT(errors, 0);
    // With no text the second argument is simply handed back, so the result says nothing about the
    // script compiled before.
    EXPECT_TRUE(compiler.compileText(QString(), true));
    EXPECT_FALSE(compiler.compileText(QString(), false));
    EXPECT_EQ(compiler.messageList().errorCount, errors);
}

TEST(ScriptCompilerSave, ReportsAFileThatCannotBeWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScriptCompiler compiler;
    const QString good = dir.filePath("module.bin");
    // Saving works before anything was compiled; the file then holds the same bytes that
    // bytecode() returns.
    EXPECT_TRUE(compiler.saveBytecode(good));
    QFile saved(good);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), compiler.bytecode());
    // Missing parent folders are not created; the save reports false instead.
    EXPECT_FALSE(compiler.saveBytecode(dir.filePath("missing/folder/module.bin")));
    EXPECT_FALSE(compiler.saveBytecode(dir.path())); // a folder
}

} // namespace
