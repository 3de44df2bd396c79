/*
 * Checks how a script holder keeps its document, when it compiles and what it passes on to its
 * node. Loading or setting a text leads to a compile only if the text differs; the holder prepares
 * the shared compiler, hands it the libraries and the script, and keeps the outcome. The node then
 * hears of the compile, and its binding table follows the script's global variables. The fixture
 * supplies a node with a fake environment, while one later test does without a host.
 */
#include "config/tests/node_support.h"

#include "config/script/scriptholder.h"
#include "config/table/devicetable.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

using namespace nodetest;
using scripttest::FakeCompiler;

DataTree scriptDocument(const QString& text, const QString& type = "st", int period = 0,
                        const QStringList& libraries = {})
{
    DataTree d;
    d["text"] = DataTree(text);
    d["type"] = DataTree(type);
    d["interrogationMS"] = DataTree(period);
    // The kind is set explicitly, so a document without libraries does not depend on how
    // setStringList treats an empty list.
    d["libraries"].setKind(DataTree::List);
    d["libraries"].setStringList(libraries);
    return d;
}

struct Holder : ::testing::Test, TreeFixture
{
    ConfigurationItem* node = nullptr;
    FakeCompiler& compiler = environment.shared;

    Holder()
    {
        // The description must say that the kind has a script before the node is made from it,
        // since holder() dereferences scriptHolder() without a null check. Table 7 is the one that
        // later receives the script's globals.
        TableDescription& d = nodes.of(ConfigurationItem::GlobalKind);
        d.hasScript = true;
        addTable(ConfigurationItem::GlobalKind, 7, {"name", "comment"});
        node = add(base(), ConfigurationItem::GlobalKind, "prog");
        node->importFromVariant(DataTree());
    }

    ScriptHolder& holder() { return *node->scriptHolder(); }
};

TEST_F(Holder, CompilesOnlyWhenTheTextChanges)
{
    ASSERT_EQ(holder().type(), "st");
    holder().load(DataTree()); // an empty text is no change for a fresh holder
    EXPECT_EQ(compiler.compiles, 0);
    EXPECT_EQ(holder().type(), ""); // a document without type empties it

    compiler.globals["a"]["comment"] = DataTree("first");
    EXPECT_TRUE(holder().load(scriptDocument("a := 1;")));
    EXPECT_TRUE(holder().load(scriptDocument("a := 1;")));
    EXPECT_EQ(compiler.compiles, 1);
    const DataTree globals = holder().globalVariables();
    const QByteArray hex = holder().bytecodeHex();

    // Type, period or libraries alone change no outcome.
    compiler.globals["b"]["comment"] = DataTree("later");
    // The fake's answers are changed before the reload, so a compile that should not happen would
    // show up as new globals or as ffff in place of the earlier bytecode.
    compiler.hex = "ffff";
    holder().load(scriptDocument("a := 1;", "pascal", 50, {"lib1"}));
    EXPECT_EQ(compiler.compiles, 1);
    EXPECT_EQ(holder().type(), "pascal");
    EXPECT_EQ(holder().interrogationMS(), 50);
    EXPECT_EQ(holder().libraryNames(), QStringList({"lib1"}));
    EXPECT_EQ(holder().globalVariables(), globals);
    EXPECT_EQ(holder().bytecodeHex(), hex);

    holder().setText("a := 1;");
    EXPECT_EQ(compiler.compiles, 1);
    holder().setText("a := 2;");
    EXPECT_EQ(compiler.compiles, 2);
    EXPECT_EQ(holder().text(), "a := 2;");
    EXPECT_EQ(holder().savedText(), "a := 2;");
    EXPECT_EQ(holder().bytecodeHex(), "ffff");
}

TEST_F(Holder, PreparesTheSharedCompilerForEachCompile)
{
    // The setting goes into the description after the fixture's node was made and before other is.
    // Each node has its own copy, so other compiles with the option and the fixture's node without
    // it.
    nodes.of(ConfigurationItem::GlobalKind).scriptSettings["forbidExternal"] = DataTree(true);
    ConfigurationItem* other = add(base(), ConfigurationItem::GlobalKind, "other");
    other->importFromVariant(DataTree()); // settings copied at creation

    compiler.libraryEntries.append(DataTree());
    compiler.libraryEntries[0]["text"] = DataTree("lib text");
    other->scriptHolder()->load(scriptDocument("x;", "st", 0, {"math"}));
    EXPECT_EQ(compiler.modesAtCompile, QList<int>({ScriptCompilerSeam::StructuredTextMode}));
    EXPECT_EQ(compiler.optionsAtCompile, QList<int>({ScriptCompilerSeam::ForbidExternalOption}));
    EXPECT_EQ(environment.preparedNode, other);
    EXPECT_EQ(environment.preparedLibraries, QStringList({"math"}));
    // The compiler's libraries first, the script last.
    ASSERT_EQ(compiler.lastEntries.size(), 2);
    EXPECT_EQ(compiler.lastEntries.at(0).value("text").scalar().toString(), "lib text");
    EXPECT_EQ(compiler.lastEntries.at(1), other->scriptHolder()->toTree());

    // Another form leaves the mode as it is; a missing setting clears the bit.
    compiler.setMode(ScriptCompilerSeam::ExpressionMode);
    holder().load(scriptDocument("y;", "pascal"));
    EXPECT_EQ(compiler.modesAtCompile.last(), ScriptCompilerSeam::ExpressionMode);
    // The compiler is shared, so the bit set for other is still on when this holder compiles. It
    // has to be cleared actively to arrive at 0.
    EXPECT_EQ(compiler.optionsAtCompile.last(), 0);

    // The editor's preparation without a compile.
    compiler.setMode(ScriptCompilerSeam::PascalMode);
    other->scriptHolder()->prepareCompiler();
    EXPECT_EQ(compiler.mode, ScriptCompilerSeam::StructuredTextMode);
    // Two compiles and one plain preparation make three; creating and importing the nodes prepared
    // nothing.
    EXPECT_EQ(environment.prepares, 3);
}

struct OutcomeCase
{
    const char* name;
    bool result;
    QList<QPair<int, QString>> messages; // kind, text at line 3 column 7
    bool compiled;
    QString errorText;
};

TEST_F(Holder, KeepsWhatTheCompileGave)
{
    // The error text is the first message in the list, whatever its kind. In WarningBeforeError
    // the compile fails because of bad, yet the text reports the warning that came before it.
    const OutcomeCase cases[] = {
        {"Clean", true, {}, true, ""},
        {"OnlyWarnings", true, {{CompilerMessage::Warning, "unused"}}, true, ""},
        {"WarningBeforeError", false,
         {{CompilerMessage::Warning, "unused"}, {CompilerMessage::Error, "bad"}}, false, "Warning: 3:7: unused"},
        {"ErrorFirst", false, {{CompilerMessage::Error, "bad"}, {CompilerMessage::Info, "see"}}, false,
         "Error: 3:7: bad"},
    };
    int n = 0;
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        compiler.result = c.result;
        compiler.answerMessages = CompilerMessages();
        for (const auto& m : c.messages)
            compiler.addMessage(m.first, 3, 7, m.second);
        compiler.globals = DataTree();
        // The global gets a new name in each case, g0 to g3, so leftovers from the case before
        // would not pass the comparison below.
        compiler.globals[QString("g%1").arg(n)]["comment"] = DataTree("c");
        compiler.classes = DataTree();
        compiler.classes["T"]["fields"]["f"]["type"] = DataTree("int16");
        // The counter makes each text different, as an unchanged one would not be compiled at all.
        holder().setText(QString("text %1").arg(n++));

        EXPECT_EQ(holder().isCompiled(), c.compiled);
        EXPECT_EQ(holder().isRunnable(), c.compiled);
        EXPECT_EQ(holder().bytecodeHex(), c.compiled ? compiler.hex : QByteArray());
        // Declarations are kept whatever the outcome.
        EXPECT_EQ(holder().globalVariables(), compiler.globals);
        EXPECT_EQ(holder().classTypes(), compiler.classes);
        if (!c.compiled) {
            EXPECT_EQ(holder().errorText(), c.errorText);
        }
    }
    // Only a failed compile writes the error text.
    EXPECT_EQ(holder().errorText(), "Error: 3:7: bad");
    compiler.result = true;
    holder().setText("fixed");
    EXPECT_EQ(holder().errorText(), "Error: 3:7: bad");
}

TEST_F(Holder, TellsItsNodeAfterEveryCompile)
{
    compiler.globals["level"]["comment"] = DataTree("tank level");
    compiler.globals["flow"]["comment"] = DataTree("");
    node->clearModified();
    holder().setText("level := 1;");
    EXPECT_TRUE(node->isModified());
    // The single entry also shows that importing the empty document in the fixture did not report
    // a compile.
    EXPECT_EQ(model.scriptNodes, QStringList({"prog"}));
    // The script-binding table follows the script's globals.
    EXPECT_EQ(columnText(node->table(7), "name"), "level,flow");

    // The same document compiled again is no change, but the node hears.
    node->clearModified();
    // Calling compile directly goes past the check for a changed text. The document comes out the
    // same, so the node stays unmodified, but it is told once more and the count goes from 1 to 2.
    holder().compile();
    EXPECT_FALSE(node->isModified());
    EXPECT_EQ(model.scriptNodes.size(), 2);

    // With level gone from the globals, its row has to leave table 7 while the row for flow stays.
    compiler.globals = DataTree();
    compiler.globals["flow"]["comment"] = DataTree("");
    holder().setText("flow := 2;");
    EXPECT_TRUE(node->isModified());
    EXPECT_EQ(columnText(node->table(7), "name"), "flow");
    EXPECT_EQ(holder().lastDocument(), holder().toTree());
}

TEST_F(Holder, DeviceScriptsComeFromTheEnvironment)
{
    environment.deviceScripts["pump"] = "pump();";
    holder().load(scriptDocument("own;", "pascal", 20, {"lib"}));
    const int compiles = compiler.compiles;
    holder().loadDeviceScript("");
    EXPECT_EQ(holder().text(), "own;");
    EXPECT_EQ(holder().type(), "pascal");
    EXPECT_EQ(compiler.compiles, compiles);

    // A device script replaces the whole document, not just the text: type goes back to st, the
    // period from 20 to 0, and the library list is emptied. The second call finds the text
    // unchanged and compiles nothing.
    holder().loadDeviceScript("pump");
    EXPECT_EQ(holder().text(), "pump();");
    EXPECT_EQ(holder().type(), "st");
    EXPECT_EQ(holder().interrogationMS(), 0);
    EXPECT_TRUE(holder().libraryNames().isEmpty());
    EXPECT_EQ(compiler.compiles, compiles + 1);
    holder().loadDeviceScript("pump");
    EXPECT_EQ(compiler.compiles, compiles + 1);
}

TEST_F(Holder, DocumentTitleAndLibraries)
{
    holder().load(scriptDocument("t;", "st", 250, {"a", "b"}));
    const DataTree document = holder().toTree();
    EXPECT_EQ(document.keys(), QStringList({"text", "type", "interrogationMS", "libraries"}));
    EXPECT_EQ(document.value("interrogationMS").scalar().toInt(), 250);
    EXPECT_EQ(document.value("libraries").toStringList(), QStringList({"a", "b"}));
    EXPECT_EQ(document.value("libraries").kind(), int(DataTree::List));
    // Values of the wrong form are not refused but fall back: soon is no number and gives 0, and a
    // plain a where a list is expected gives no libraries.
    DataTree broken;
    broken["text"] = DataTree("t;");
    broken["interrogationMS"] = DataTree("soon");
    broken["libraries"] = DataTree("a");
    holder().load(broken);
    EXPECT_EQ(holder().interrogationMS(), 0);
    EXPECT_TRUE(holder().libraryNames().isEmpty());
    EXPECT_EQ(holder().toTree().value("libraries").kind(), int(DataTree::List)); // empty, still a list

    EXPECT_EQ(holder().title(), "/prog"); // no title yet
    node->setValue("title", "Program");
    EXPECT_EQ(holder().title(), "Program");
    // An empty title counts as none, so the path is used again. It starts below the base item and
    // names each node on the way, as in /plc/inner.
    node->setValue("title", "");
    ConfigurationItem* plc = add(base(), ConfigurationItem::ControllerKind, "plc");
    ConfigurationItem* inner = add(plc, ConfigurationItem::GlobalKind, "inner");
    inner->importFromVariant(DataTree());
    EXPECT_EQ(inner->scriptHolder()->title(), "/plc/inner");
    EXPECT_EQ(holder().title(), "/prog");

    holder().load(scriptDocument("t;", "st", 0, {"math", "io"}));
    // The holder asks the environment for its library names and passes the scripts on in the same
    // order, so index 1 is io.
    const QList<ScriptTextInterface*> libraries = holder().libraries();
    EXPECT_EQ(environment.askedLibraries, QStringList({"math", "io"}));
    ASSERT_EQ(libraries.size(), 2);
    EXPECT_EQ(libraries[1]->title(), "io");
    EXPECT_EQ(qobject_cast<ScriptHolder*>(holder().object()), &holder());
}

TEST(ScriptHolderAlone, WithoutAHostItKeepsTheTextAndCompilesNothing)
{
    // This node hangs under a plain ConfigurationItem, with no environment to supply a compiler.
    // The text is still stored and marks the node as modified, but there is no bytecode and
    // nothing to run.
    treetest::Descriptions nodes;
    nodes.of(ConfigurationItem::GlobalKind).hasScript = true;
    ConfigurationItem base;
    ConfigurationItem* node = treetest::addNode(&base, nodes.of(ConfigurationItem::GlobalKind), "n");
    node->importFromVariant(DataTree());
    ScriptHolder* holder = node->scriptHolder();
    ASSERT_NE(holder, nullptr);
    node->clearModified();
    holder->setText("x := 1;");
    EXPECT_EQ(holder->text(), "x := 1;");
    EXPECT_FALSE(holder->isCompiled());
    EXPECT_FALSE(holder->isRunnable());
    EXPECT_TRUE(holder->bytecodeHex().isEmpty());
    EXPECT_TRUE(node->isModified());
    holder->loadDeviceScript("pump"); // no host, no device script: the text stays
    EXPECT_EQ(holder->text(), "x := 1;");
    EXPECT_TRUE(holder->libraries().isEmpty());
    // There is no compiler to prepare here; the call just has to return.
    holder->prepareCompiler();
}

TEST(ScriptTextInterface, OffersNoLibrariesByDefault)
{
    scripttest::LibraryScript script("lib");
    // The qualified name calls the base version directly, while the next line goes through virtual
    // dispatch. Both come out empty because LibraryScript does not override libraries().
    EXPECT_TRUE(script.ScriptTextInterface::libraries().isEmpty());
    EXPECT_TRUE(static_cast<ScriptTextInterface&>(script).libraries().isEmpty());
    QPointer<QObject> watched = script.object();
    EXPECT_EQ(watched.data(), &script);
}

} // namespace
