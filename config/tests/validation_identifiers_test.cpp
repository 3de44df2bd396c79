// Identifiers of expression cells, found with the script compiler's scanner
// behind the compiler seam; here a fake scanner stands in for it.

#include "validation_fakecompiler.h"
#include "validation_support.h"

#include "config/validation/identifiercache.h"

#include <gtest/gtest.h>

using namespace validationtest;

namespace {

using Names = QSet<QString>;

TEST(ExpressionIdentifiers, IdentifiersOnlyInExpressionMode)
{
    // The factory has to exist before the first lookup, because names are only found while a
    // compiler can be made.
    FakeCompilerFactory factory;
    // The operators "and", "not" and "or", the number and the quoted 'text' must not show up among
    // the names.
    EXPECT_EQ(DeviceTableModel::expressionIdentifiers("pump1 + Level * 2 and not 'text' or mod_x"),
              Names({"pump1", "Level", "mod_x"}));
    EXPECT_EQ(factory.modesUsed, QList<int>({ScriptCompilerSeam::ExpressionMode}));
    EXPECT_TRUE(DeviceTableModel::expressionIdentifiers("1 + 2").isEmpty());
}

TEST(ExpressionIdentifiers, EachTextIsScannedOncePerProcess)
{
    // This text must not be used by another test in the same process: a cached result would leave
    // both counters below at 0.
    const QString text = "cache_a > cache_b";
    {
        // The block destroys the factory before the last check, so that lookup can only be
        // answered from the cache.
        FakeCompilerFactory factory;
        EXPECT_EQ(DeviceTableModel::expressionIdentifiers(text), Names({"cache_a", "cache_b"}));
        EXPECT_EQ(DeviceTableModel::expressionIdentifiers(text), Names({"cache_a", "cache_b"}));
        EXPECT_EQ(factory.compilersMade, 1);
        EXPECT_EQ(factory.textsScanned, 1);
    }
    // Even without a compiler the text is still known.
    EXPECT_EQ(ScriptCompilerFactory::installed(), nullptr);
    EXPECT_EQ(DeviceTableModel::expressionIdentifiers(text), Names({"cache_a", "cache_b"}));
}

TEST(ExpressionIdentifiers, WithoutCompilerNothingIsFoundNorRemembered)
{
    // As in the test before, the text has to be new to the process, or the first lookup would
    // already find its names.
    const QString text = "late_a + late_b";
    // Tests that ran earlier may have filled the cache, so the size is compared with this starting
    // value and not with 0.
    const int cached = IdentifierCache::size();
    EXPECT_TRUE(DeviceTableModel::expressionIdentifiers(text).isEmpty());
    EXPECT_EQ(IdentifierCache::size(), cached);
    // The same text now gives its names, which would fail if the empty result from the lookup
    // without a compiler had been stored.
    FakeCompilerFactory factory;
    EXPECT_EQ(DeviceTableModel::expressionIdentifiers(text), Names({"late_a", "late_b"}));
}

TEST(ExpressionIdentifiers, TokensOutsideTheTextAreIgnored)
{
    // A scanner that reports tokens past the end of the text.
    class Overreaching : public ScriptCompilerFactory
    {
    public:
        Overreaching() { install(this); }
        // Clearing the installed pointer keeps later tests from reaching a factory that no longer
        // exists.
        ~Overreaching() override { install(nullptr); }
        std::unique_ptr<ScriptCompilerSeam> createCompiler() override
        {
            class Scanner : public ScriptCompilerSeam
            {
            public:
                void setMode(int) override {}
                void tokenize(const QString& text, QList<TokenInfo>& tokens) override
                {
                    // The last two values are start and length. For "ab cd", 5 characters long, 0
                    // and 2 give "ab", the only token that may count.
                    tokens.append({TokenInfo::Identifier, 0, 0, 2});
                    // Starts inside the text but ends at 1 + 5 = 6, one past the end.
                    tokens.append({TokenInfo::Identifier, 0, 1, text.size()});
                    tokens.append({TokenInfo::Identifier, 0, -1, 2});
                    // Starts exactly at the end with length 0, so it must not add an empty name.
                    tokens.append({TokenInfo::Identifier, 0, text.size(), 0});
                }
            };
            return std::make_unique<Scanner>();
        }
    } factory;
    EXPECT_EQ(DeviceTableModel::expressionIdentifiers("ab cd"), Names({"ab"}));
}

TEST(ExpressionIdentifiers, UsedIdentifiersOfATable)
{
    FakeCompilerFactory factory;
    DeviceTable table;
    table.setColumns({"name", "_use", "expression", "master_id"});
    const QList<QStringList> rows{{"a", "true", "use_x + use_y", "ignored_m"},
                                  {"b", "false", "use_z", ""},
                                  {"c", "true", "", ""},
                                  {"d", "1", "use_x * 2", ""}};
    for (const QStringList& cells : rows) {
        DeviceTableRowPtr row = table.insertRow(-1);
        // The cells follow the order given to setColumns, so the index is also the column number.
        for (int c = 0; c < cells.size(); ++c)
            row->setValue(c, DataTree(cells[c]));
    }
    // Row "b" has "false" in "_use", so use_z is missing here and appears only when all rows are
    // asked for. The master id ignored_m stays out in both calls because an "expression" column
    // exists.
    EXPECT_EQ(DeviceTableModel::usedIdentifiers(table, true), Names({"use_x", "use_y"}));
    EXPECT_EQ(DeviceTableModel::usedIdentifiers(table, false), Names({"use_x", "use_y", "use_z"}));

    // Without an "expression" column the master ids are the expressions.
    DeviceTable masters;
    masters.setColumns({"name", "master_id"});
    masters.insertRow(-1)->setValue(1, DataTree(QStringLiteral("dev_tag")));
    // There is no "_use" column here, and the row still counts although only used rows are
    // requested.
    EXPECT_EQ(DeviceTableModel::usedIdentifiers(masters, true), Names({"dev_tag"}));

    DeviceTable plain;
    plain.setColumns({"name"});
    plain.insertRow(-1)->setValue(0, DataTree(QStringLiteral("plain_name")));
    EXPECT_TRUE(DeviceTableModel::usedIdentifiers(plain, false).isEmpty());
}

} // namespace
