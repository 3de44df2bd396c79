// A configuration node's script compiled by the real compiler: the
// exported globals drive the node's script-binding table and the module is
// kept as hex text.

#include "config/script/scriptholder.h"
#include "config/table/devicetable.h"
#include "config/validation/identifiercache.h"
#include "config/tests/node_support.h"
#include "script/frontend/driver/drivercompilerfactory.h"
#include "script/frontend/driver/scriptcompiler.h"
#include "script/vm/scriptmachine.h"

#include <gtest/gtest.h>

namespace {

using nodetest::RecordingTreeModel;

// Hands out the same compiler on each call, so a test can compare what the holder kept with what
// the compiler still holds. The other overrides return nothing, so a script compiles from its own
// text.
class RealEnvironment : public ScriptEnvironment
{
public:
    ScriptCompiler shared;
    int prepares = 0;

    ScriptCompilerSeam* compiler() override { return &shared; }
    bool prepareCompiler(ScriptCompilerSeam*, ConfigurationItem*, QStringList) override
    {
        ++prepares;
        return true;
    }
    DataTree hostTypes() override { return DataTree(); }
    QString deviceScriptText(QString) override { return QString(); }
    QList<ScriptTextInterface*> libraryScripts(QStringList) override { return {}; }
};

// One node under the model's base item, with a script and a binding table. The model is given the
// environment's address, so the environment is declared first and destroyed after it.
struct RealHolder : ::testing::Test
{
    RealEnvironment environment;
    RecordingTreeModel model{&environment};
    treetest::Descriptions nodes;
    TableDescription bindingTable;
    ConfigurationItem* node = nullptr;

    RealHolder()
    {
        // A reference into the shared descriptor: it is filled in completely before the node
        // receives it through setDescription().
        TableDescription& d = nodes.of(ConfigurationItem::GlobalKind);
        d.hasScript = true;
        for (const char* c : {"name", "comment"})
            bindingTable.appendColumn(treetest::field(c));
        bindingTable.setKeyColumns({QStringLiteral("#ID"), QStringLiteral("name")});
        // Stored by address under 7, the number bindingNames() asks for. Both containers need the
        // entry: the description and its kind.
        d.tableDescriptions.insert(7, &bindingTable);
        d.tableKinds.insert(7);
        node = model.baseItem()->createChild();
        node->setDescription(&d);
        model.baseItem()->insertChild(node, -1, true);
        node->setValue(QStringLiteral("id"), QStringLiteral("prog"));
        node->importFromVariant(DataTree());
    }

    // The document load() is given. Only the text varies; the type "st" is what leads to
    // StructuredTextMode in the first test.
    DataTree document(const QString& text)
    {
        DataTree doc;
        doc["text"] = DataTree(text);
        doc["type"] = DataTree("st");
        doc["interrogationMS"] = DataTree(0);
        // Made a list by its kind alone, so it is present but holds no entries.
        doc["libraries"].setKind(DataTree::List);
        return doc;
    }

    QString bindingNames() { return nodetest::columnText(node->table(7, false), "name"); }
};

TEST_F(RealHolder, ExportedGlobalsDriveTheBindingTableAndTheModuleIsKept)
{
    ScriptHolder& holder = *node->scriptHolder();
    // load() compiles by itself: the checks below follow it with no separate compile call.
    holder.load(document("PROGRAM main\nVAR_EXTERNAL pressure : REAL; valve : BOOL; END_VAR\n"
                         "IF pressure > 5.0 THEN valve := TRUE; END_IF\nEND_PROGRAM"));
    EXPECT_EQ(environment.shared.mode(), ScriptCompilerSeam::StructuredTextMode);
    ASSERT_TRUE(holder.isCompiled()) << holder.errorText().toStdString();
    EXPECT_TRUE(holder.isRunnable());
    EXPECT_TRUE(holder.globalVariables().contains("pressure"));
    EXPECT_TRUE(holder.globalVariables().contains("valve"));
    EXPECT_EQ(bindingNames(), "pressure,valve");
    // Comparable only while the shared compiler still holds this script's module, so it is checked
    // before setText() compiles another.
    EXPECT_EQ(holder.bytecodeHex(), environment.shared.machineHexText());
    // Two empty texts would also have compared equal above.
    ASSERT_FALSE(holder.bytecodeHex().isEmpty());

    // The stored text loads back into a machine with the same module.
    ScriptMachine loaded;
    ASSERT_TRUE(loaded.fromHexText(holder.bytecodeHex().toStdString()));
    EXPECT_EQ(loaded.instructions.size(), environment.shared.machine()->instructions.size());

    // A new text with other globals: the table follows.
    holder.setText("PROGRAM main\nVAR_EXTERNAL level : INT; END_VAR\nlevel := level + 1;\nEND_PROGRAM");
    // setText() compiles again. The expected "level" alone shows that the rows of pressure and
    // valve are removed, not added to.
    ASSERT_TRUE(holder.isCompiled()) << holder.errorText().toStdString();
    EXPECT_EQ(bindingNames(), "level");
}

TEST_F(RealHolder, AFailedCompileKeepsTheFirstMessageAndNoModule)
{
    ScriptHolder& holder = *node->scriptHolder();
    holder.load(document("PROGRAM main\nVAR x : INT; END_VAR\nx := ;\nEND_PROGRAM"));
    EXPECT_FALSE(holder.isCompiled());
    EXPECT_FALSE(holder.isRunnable());
    EXPECT_TRUE(holder.bytecodeHex().isEmpty());
    // The faulty assignment stands on the third line of the text, after PROGRAM and VAR, hence the
    // 3.
    EXPECT_TRUE(holder.errorText().startsWith("Error: 3:")) << holder.errorText().toStdString();
}

TEST(DriverCompilerFactory, HandsOutRealCompilers)
{
    DriverCompilerFactory factory;
    ScriptCompilerFactory::install(&factory);
    std::unique_ptr<ScriptCompilerSeam> compiler = ScriptCompilerFactory::create();
    // The installed pointer refers to a local factory, so it is taken back before an ASSERT can
    // leave the test early. The compiler already created is owned here and stays usable.
    ScriptCompilerFactory::install(nullptr);
    ASSERT_TRUE(compiler);
    QList<TokenInfo> tokens;
    compiler->tokenize("x := 1", tokens);
    // Blanks give no token and := counts as one operator.
    ASSERT_EQ(tokens.size(), 3);
    EXPECT_EQ(tokens[0].tokenClass, TokenInfo::Identifier);
    EXPECT_EQ(tokens[1].tokenClass, TokenInfo::Operator);
    EXPECT_EQ(tokens[2].tokenClass, TokenInfo::Number);
}

TEST(DriverCompilerFactory, IdentifierScanSeesTheRealTokenClasses)
{
    DriverCompilerFactory factory;
    ScriptCompilerFactory::install(&factory);
    // Keywords, literals (a name inside a string, a based number, a
    // character code) and comments give no identifier.
    const QSet<QString> names =
        IdentifierCache::identifiers("Level * 2 + Sin(angle) > 16#ff and not 'inQuotes' + #13 (* hidden *) or Tag_1");
    // Taken back before the check, since the factory is a local. Sin stays in the set: the scan
    // does not tell function names from variables.
    ScriptCompilerFactory::install(nullptr);
    EXPECT_EQ(names, QSet<QString>({"Level", "Sin", "angle", "Tag_1"}));
}

} // namespace
