// The compiler's whole output for a set of programs (the benchmark
// programs, the editor's samples, the parser corpus and a few generated and
// faulty texts): the saved bytecode, its hex text with the source lines,
// and every message with its position, kept as one hash per program in
// compiler_golden/hashes.txt. Work on the compiler's speed must leave them
// all as they are. Run with KORVEX_UPDATE_GOLDEN=1 to rewrite the file
// after a deliberate change, then read the difference.

#include "builtinsignatures.h"
#include "script/frontend/driver/scriptcompiler.h"
#include "script/frontend/symboltable.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>

#include <iterator>
#include <utility>
#include <vector>

namespace {

struct Source
{
    QString name;
    QString text;
    int mode;
};

QString sourceRoot()
{
    return QString::fromLocal8Bit(qgetenv("KORVEX_SOURCE_ROOT"));
}

QString hashesPath()
{
    return sourceRoot() + QStringLiteral("/script/tests/compiler_golden/hashes.txt");
}

void addFolder(std::vector<Source>& sources, const QString& folder, const QStringList& patterns)
{
    QDir dir(sourceRoot() + QLatin1Char('/') + folder);
    for (const QString& file : dir.entryList(patterns, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const int mode = file.endsWith(QLatin1String(".st")) ? ScriptCompilerSeam::StructuredTextMode
                                                             : ScriptCompilerSeam::PascalMode;
        sources.push_back({folder + QLatin1Char('/') + file, QString::fromUtf8(f.readAll()), mode});
    }
}

QString generatedStatements(int count)
{
    QString s = QStringLiteral("program big;\nvar x: int;\nbegin\n");
    for (int i = 0; i < count; ++i)
        s += QStringLiteral("x := x + 1;\n");
    return s + QStringLiteral("writeln(x)\nend.\n");
}

QString generatedRoutines(int count)
{
    QString s = QStringLiteral("program big;\nvar total: int;\n");
    for (int i = 0; i < count; ++i)
        s += QStringLiteral("function F%1(a: int; b: int): int;\nvar t: int;\nbegin t := a * %2 + b;\n"
                            "  if t > 1000 then t := t mod 1000; Result := t - %3\nend;\n")
                 .arg(i)
                 .arg(i % 17 + 1)
                 .arg(i % 5);
    return s + QStringLiteral("begin\n  total := F1(0, 2) + F2(3, 4);\n  writeln(total)\nend.\n");
}

std::string messageLines(const ScriptCompiler& compiler)
{
    std::string lines;
    for (const CompilerMessage& m : compiler.messageList().messages)
        lines += m.toString(true).toStdString() + '\n';
    return lines;
}

// The tree dump keeps the whole tree, so nothing is compiled ahead.
bool compileWholeTree(ScriptCompiler& compiler, const QString& text)
{
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    compiler.setOptions(ScriptCompiler::DumpTreeOption);
    const bool ok = compiler.compileText(text, false);
    qInstallMessageHandler(previous);
    return ok;
}

// A compile that handed pieces on as parsed gives the module, the messages
// in their order and the symbols that a compile of the whole tree gives.
void expectTheWholeTreesOutput(const ScriptCompiler& ahead, const QString& text, const char* what)
{
    ScriptCompiler whole;
    compileWholeTree(whole, text);
    EXPECT_EQ(ahead.machineHexText(), whole.machineHexText()) << what;
    EXPECT_EQ(ahead.bytecode(), whole.bytecode()) << what;
    EXPECT_EQ(messageLines(ahead), messageLines(whole)) << what;
    EXPECT_EQ(ahead.messageList().errorCount, whole.messageList().errorCount) << what;
    EXPECT_EQ(ahead.messageList().warningCount, whole.messageList().warningCount) << what;
    EXPECT_EQ(ahead.symbolTable()->dumpText(), whole.symbolTable()->dumpText()) << what;
}

std::vector<Source> sources()
{
    std::vector<Source> out;
    addFolder(out, QStringLiteral("bench/scripts"), {QStringLiteral("*.pas")});
    addFolder(out, QStringLiteral("resources/ExpressionEditor/samples"), {QStringLiteral("*.pas")});
    addFolder(out, QStringLiteral("script/tests/parser_corpus"), {QStringLiteral("*.pas"), QStringLiteral("*.st")});
    const int pascal = ScriptCompilerSeam::PascalMode;
    out.push_back({QStringLiteral("generated/statements"), generatedStatements(400), pascal});
    out.push_back({QStringLiteral("generated/routines"), generatedRoutines(40), pascal});
    out.push_back({QStringLiteral("faulty/undeclared"),
                   QStringLiteral("program p; var a: int;\nbegin\n  a := b + 1;\n  c(a)\nend."), pascal});
    out.push_back({QStringLiteral("faulty/types"),
                   QStringLiteral("program p; var a: int; s: string; r: array[1..3] of real;\n"
                                  "begin\n  a := s;\n  r := 1;\n  s := a * 2.5;\n  Sqrt(a)\nend."),
                   pascal});
    out.push_back({QStringLiteral("faulty/syntax"),
                   QStringLiteral("program p; var a: int;\nbegin\n  a := (1 + ;\n  if a then\nend"), pascal});
    out.push_back({QStringLiteral("faulty/unsupported"),
                   QStringLiteral("program p; label 1; var a: int;\nbegin\n  goto 1;\n  read(a);\n"
                                  "  try a := 1 except a := 2 end\nend."),
                   pascal});
    out.push_back({QStringLiteral("expression/arith"), QStringLiteral("1 + 2 * 3 - Sqrt(16.0)"),
                   ScriptCompilerSeam::ExpressionMode});
    return out;
}

// Bytecode, hex text and messages of one compile, hashed.
QString compiledHash(const Source& source)
{
    ScriptCompiler compiler;
    compiler.setMode(source.mode);
    QStringList signatures = builtinSignatures();
    compiler.addFunctionDeclarations(signatures, QString());
    compiler.compileText(source.text, false);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(compiler.bytecode());
    hash.addData("\n--\n");
    hash.addData(compiler.machineHexText());
    hash.addData("\n--\n");
    for (const CompilerMessage& m : compiler.messageList().messages)
        hash.addData(m.toString(true).toUtf8() + '\n');
    return QString::fromLatin1(hash.result().toHex().left(24));
}

QMap<QString, QString> storedHashes()
{
    QMap<QString, QString> out;
    QFile file(hashesPath());
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            out.insert(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]));
    }
    return out;
}

TEST(CompilerGolden, BytecodeAndMessagesStayAsStored)
{
    const std::vector<Source> all = sources();
    ASSERT_GT(all.size(), 30u) << "the benchmark programs or the samples were not found under " << qPrintable(sourceRoot());
    QMap<QString, QString> actual;
    for (const Source& s : all)
        actual.insert(s.name, compiledHash(s));
    if (qEnvironmentVariableIsSet("KORVEX_UPDATE_GOLDEN")) {
        QFile file(hashesPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (auto it = actual.cbegin(); it != actual.cend(); ++it)
            file.write((it.key() + QLatin1Char(' ') + it.value() + QLatin1Char('\n')).toUtf8());
        return;
    }
    const QMap<QString, QString> stored = storedHashes();
    for (auto it = actual.cbegin(); it != actual.cend(); ++it)
        EXPECT_EQ(it.value(), stored.value(it.key())) << qPrintable(it.key());
    EXPECT_EQ(stored.keys(), actual.keys());
}

// The same text compiled twice, by one compiler or by two, gives the same
// output: what the hashes pin is the compiler's, not an accident of a run.
TEST(CompilerGolden, OutputDoesNotDependOnTheCompilerInstance)
{
    const Source source{QStringLiteral("generated/routines"), generatedRoutines(10), ScriptCompilerSeam::PascalMode};
    ScriptCompiler compiler;
    compiler.compileText(source.text, false);
    const QByteArray first = compiler.bytecode();
    compiler.compileText(source.text, false);
    EXPECT_EQ(compiler.bytecode(), first);
    EXPECT_EQ(compiledHash(source), compiledHash(source));
    EXPECT_FALSE(first.isEmpty());
}

// Routines compiled while the rest of the program is parsed (each body in
// the room the one before left) give the module a compile of the whole tree
// gives: routines growing, shrinking, nested and beside variables.
TEST(CompilerGolden, RoutinesCompiledAheadMatchTheWholeTree)
{
    QString text = QStringLiteral("program p;\nvar total: int;\n");
    const int sizes[] = {12, 1, 30, 3, 3, 0, 7};
    for (int i = 0; i < int(std::size(sizes)); ++i) {
        text += QStringLiteral("function F%1(a: int): int;\nvar t: int;\n").arg(i);
        if (i == 3)
            text += QStringLiteral("procedure Inner(b: int); begin total := b * 2 end;\n");
        text += QStringLiteral("begin t := a");
        for (int k = 0; k < sizes[i]; ++k)
            text += QStringLiteral(";\n  t := t + %1").arg(k + i);
        text += QStringLiteral(";\n  Result := t\nend;\nvar v%1: int = %1;\n").arg(i);
    }
    text += QStringLiteral("begin\n  total := F0(1) + F2(2) + F6(v3);\n  writeln(total)\nend.\n");

    ScriptCompiler ahead;
    ASSERT_TRUE(ahead.compileText(text, false)) << qPrintable(ahead.messageList().messages.value(0).toString(true));
    ScriptCompiler whole;
    ASSERT_TRUE(compileWholeTree(whole, text));
    EXPECT_EQ(ahead.machineHexText(), whole.machineHexText());
    EXPECT_EQ(ahead.bytecode(), whole.bytecode());
}

// Statements nested in the main part's statements, compiled as the parse
// goes on, give the module and the messages, in their order, that a
// compile of the whole tree gives: loops around them (BREAK and CONTINUE),
// a WITH around them, CASE (its ELSE compiled before its branches),
// constructs that are never compiled, a body a failed FOR never reaches,
// and a syntax error after some were compiled.
TEST(CompilerGolden, StatementsCompiledAheadMatchTheWholeTree)
{
    const QString head = QStringLiteral("program p;\ntype R = record a, b: int; end;\n"
                                        "var i, j, k: int; s: string; rec: R; f: array[0..3] of real;\nbegin\n");
    const char* const bodies[] = {
        "  while i < 9 do begin\n    i := i + 1;\n    if i = 3 then begin continue end;\n"
        "    repeat j := j + 1; if j > 4 then begin break end until j > 9;\n"
        "    for k := 0 to 2 do begin f[k] := f[k] + i; if k = j then break end\n  end;\n  writeln(i, j)\n",
        "  if i = 0 then begin\n    i := 1;\n    begin break end;\n    s := i * 2.5\n  end\n",
        "  for k := 1 to 3 do\n    case k of\n      1: begin i := s; j := 1 end;\n      2: begin s := 1.5; continue end\n"
        "    else begin k := s; break end\n    end\n",
        "  while i < 2 do begin\n    with rec do begin a := i; begin b := a; i := b + 1 end end;\n    j := s\n  end\n",
        "  while i < 2 do begin\n    try begin i := s; j := 1 end except begin k := s end end;\n    i := i + 1\n  end\n",
        "  for k := f to 2 do begin i := s; j := k end;\n  begin i := s; begin j := s end end\n",
        "  while i < 2 do begin\n    i := s;\n    begin j := k + ; end\n  end\n",
    };
    for (const char* body : bodies) {
        const QString text = head + QString::fromLatin1(body) + QStringLiteral("end.\n");
        ScriptCompiler ahead;
        ahead.compileText(text, false);
        expectTheWholeTreesOutput(ahead, text, body);
    }
}

// Routine bodies compiled as the parse goes on (locals declared as their
// section is read, each statement compiled as it is parsed) give the
// module, the messages in their order and the symbols a compile of the
// whole tree gives: nested routines between variable sections, a local
// shadowing a global, Result, initial values, empty statements before the
// first code, forward declarations, a refused routine, methods, WITH,
// errors in the middle of a body and syntax errors inside routines.
TEST(CompilerGolden, RoutineBodiesCompiledAsParsedMatchTheWholeTree)
{
    const QString head = QStringLiteral("program p;\ntype R = record a, b: int; end;\n"
                                        "C = class v: int; procedure setv(m: int); end;\n"
                                        "var x, n: int; s: string; rec: R;\n");
    // Each with whether it compiles cleanly, so that code is compared too.
    const std::pair<const char*, bool> routines[] = {
        {"function F(a: int): int;\nvar y: int = 3;\n  procedure Inner(b: int);\n  var t: int;\n"
         "  begin t := b; n := t + y end;\nvar k: int;\nbegin\n  begin end;\n  for k := 0 to a do begin\n"
         "    if k = 2 then continue;\n    y := y + k; Inner(k);\n"
         "    while y > 10 do begin y := y - 1; if y = 5 then break end\n  end;\n  Result := y\nend;\n",
         true},
        {"procedure Q(a: int); forward;\nprocedure E; begin end;\nprocedure G; begin begin end; n := 1 end;\n"
         "procedure Q(a: int);\nvar t: int = 2;\nbegin if a > t then G() else E() end;\n",
         true},
        {"procedure C.setv(m: int); begin v := m; with rec do begin a := m; b := a + v end end;\n"
         "function W: int; begin if x > 0 then exit; Result := 2 end;\n",
         true},
        {"procedure Q(a: int);\nvar x: int;\nbegin x := s; y := a; begin x := missing end; if a > 0 then Q(x) end;\n",
         false},
        {"procedure E; begin n := 1 end;\nprocedure E;\nvar z: int;\n  procedure Deep; begin z := s end;\n"
         "begin if z > 0 then begin z := s end; Deep end;\nprocedure H; var w: int; begin w := s end;\n",
         false},
        {"procedure A;\nvar t: int;\nbegin t := s; t := t + ; t := 2 end;\nprocedure B; var u: int; begin u := s end;\n",
         false},
        {"procedure A;\nvar t: int;\n  procedure In1; var q: int; begin q := s end;\nvar t2: int\n"
         "  procedure In2; var r: int; begin r := 1 end;\nbegin t := s end;\n",
         false},
        {"procedure A;\nvar t: int;\n  procedure In1; var q: int; begin q := s; q := ( end;\n"
         "var t2: int;\nbegin t2 := s end;\n",
         false},
    };
    for (const auto& [routine, clean] : routines) {
        const QString text =
            head + QString::fromLatin1(routine) + QStringLiteral("begin\n  n := 1;\n  writeln(n, x)\nend.\n");
        ScriptCompiler ahead;
        EXPECT_EQ(ahead.compileText(text, false), clean) << routine << messageLines(ahead);
        expectTheWholeTreesOutput(ahead, text, routine);
    }
}

// The editor compiles on every keystroke with one compiler: whatever an
// earlier compile left (a routine's room, a failed parse, a longer text)
// must not show in the next one's output.
TEST(CompilerGolden, AnEarlierCompileLeavesNoTrace)
{
    const QString texts[] = {generatedRoutines(30), QStringLiteral("program p; var a: int;\nbegin\n  a := (1 + ;\nend."),
                             generatedRoutines(4), generatedStatements(50),
                             QStringLiteral("program q;\nfunction G(x: int): int; begin Result := x * 2 end;\n"
                                            "begin writeln(G(3)) end.")};
    ScriptCompiler editor;
    for (const QString &text : texts) {
        editor.compileText(text, false);
        ScriptCompiler fresh;
        fresh.compileText(text, false);
        EXPECT_EQ(editor.bytecode(), fresh.bytecode()) << qPrintable(text.left(40));
        EXPECT_EQ(editor.machineHexText(), fresh.machineHexText()) << qPrintable(text.left(40));
        EXPECT_EQ(editor.messageList().messages.size(), fresh.messageList().messages.size());
    }
}

} // namespace
