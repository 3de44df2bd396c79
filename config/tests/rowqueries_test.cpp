/*
 * Checks the queries a table row answers about the rows derived from it, and the caches behind
 * those answers. A derived row names its template through setTemplateRow, and the template then
 * finds it again by table, by the table's kind or by a cell value. One fixture compares answers
 * with the caches off and on, while a separate test builds long template chains to see how cached
 * answers let rows go. The cache switch is static and so shared between tests, which is why it is
 * put back to off afterwards. The last test follows type names and codes from a row to its
 * template.
 */
#include "config/tests/tabletestsupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tabletest;

namespace {

// An owner row with derived rows in three tables of two kinds.
struct DerivedFixture : ::testing::Test
{
    std::unique_ptr<DeviceTable> owner = makeTable("o", {"name"}, {"name"});
    std::unique_ptr<DeviceTable> slaves = makeTable("s", {"name", "addr"}, {"name"});
    std::unique_ptr<DeviceTable> soft = makeTable("f", {"name", "alias"}, {"name"});
    std::unique_ptr<DeviceTable> bare = makeTable("b", {"other"}, {"other"});
    DeviceTableRowPtr root;
    int providerCalls = 0;

    // Switching off also empties the caches, so no answer from an earlier test survives into this
    // one. s1 is derived before s2, and the tests rely on that order when they expect addr to be
    // 10 rather than 20.
    void SetUp() override
    {
        DeviceTableRow::setCacheEnabled(false);
        slaves->setKind(1);
        bare->setKind(1);
        soft->setKind(3);
        root = addRow(*owner, {{"name", "R"}});
        derive(*slaves, {{"name", "s1"}, {"addr", "10"}});
        derive(*slaves, {{"name", "s2"}, {"addr", "20"}});
        derive(*soft, {{"name", "f1"}, {"alias", "al"}});
        derive(*bare, {{"other", "b1"}});
        // The provider sits on the owner's table alone, so rows of the other tables get no type
        // information. It answers pair with three numbers under two keys, one with a single
        // number, and other names with an empty tree.
        owner->setTypeInfoProvider([this](const DeviceTableRow&, const QString& name) {
            ++providerCalls;
            DataTree info;
            if (name == "pair") {
                info["a"].append(DataTree(1));
                info["a"].append(DataTree(2));
                info["b"] = DataTree(3);
            } else if (name == "one") {
                info["x"] = DataTree(5);
            }
            return info;
        });
    }

    void TearDown() override { DeviceTableRow::setCacheEnabled(false); }

    DeviceTableRowPtr derive(DeviceTable& table, const QList<QPair<QString, QString>>& cells)
    {
        DeviceTableRowPtr row = addRow(table, cells);
        row->setTemplateRow(root);
        return row;
    }

    // Every answer the queries give, as text, for comparing runs.
    QString answers()
    {
        QStringList parts;
        for (int kind : {-1, 1, 3, 5}) {
            const auto children = root->childRows(kind);
            QStringList names;
            for (auto it = children.constBegin(); it != children.constEnd(); ++it) {
                for (const DeviceTableRowPtr& row : it.value())
                    names.append(it.key()->id() + ":" + (row ? row->key() : QString("null")));
            }
            // The containers are keyed by table pointer; sorting makes equal answers give equal
            // text whatever order they are stored in.
            names.sort();
            parts.append(names.join(","));
            const auto byValue = root->childRowsByValue("alias", "name", kind);
            QStringList values;
            for (auto it = byValue.constBegin(); it != byValue.constEnd(); ++it)
                values.append(it.key()->id() + "=" + QStringList(it.value().keys()).join("|"));
            values.sort();
            parts.append(values.join(","));
        }
        parts.append(text(root->childValue("addr", -1)));
        parts.append(QString::number(root->typeInfoInt("one")));
        return parts.join(";");
    }
};

TEST_F(DerivedFixture, ChildRowsByKind)
{
    EXPECT_EQ(root->childRows(-1).size(), 3) << "three tables";
    const auto slavesOnly = root->childRows(1);
    EXPECT_EQ(slavesOnly.keys().size(), 2);
    EXPECT_EQ(slavesOnly.value(slaves.get()).size(), 2);
    EXPECT_EQ(slavesOnly.value(bare.get()).size(), 1);
    EXPECT_TRUE(root->childRows(5).isEmpty());

    // A derived row its table no longer holds is reported as a null pointer.
    DeviceTableRowPtr held = slaves->rowAt(0);
    // held keeps s1 alive past its removal, still naming root as its template. The list therefore
    // keeps two entries, a null for s1 and the row s2, and childValue passes over the null to
    // reach 20.
    slaves->removeRows(0, 1);
    const auto after = root->childRows(1).value(slaves.get());
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after.count(DeviceTableRowPtr()), 1);
    EXPECT_EQ(text(root->childValue("addr", 1)), "20");
}

TEST_F(DerivedFixture, ChildValuesAsATableOfCases)
{
    // childValue gives the first value found among derived rows of the wanted kind, or an empty
    // one when none has the column: addr with kind 3 looks at soft alone, which has no addr.
    struct Case {
        const char* column;
        int kind;
        QString value;
    } cases[] = {
        {"addr", -1, "10"},  // only the slaves have it
        {"addr", 3, ""},
        {"alias", -1, "al"},
        {"name", 3, "f1"},
        {"missing", -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(root->childValue(c.column, c.kind)), c.value) << c.column << " " << c.kind;

    // Only slaves has both columns, so the map pairs s1 with 10 and s2 with 20. A row lacking the
    // value column adds no key.
    const DataTree map = root->childValueMap("name", "addr", -1);
    EXPECT_EQ(map.keys(), QStringList({"s1", "s2"}));
    EXPECT_EQ(text(map.value("s2")), "20");
    EXPECT_TRUE(root->childValueMap("name", "missing", -1).keys().isEmpty());

    // The first column is preferred and the second stands in where a table lacks it: soft is
    // grouped by alias, slaves by name. bare has neither, and its row lands under the empty string
    // instead of being dropped.
    const auto byValue = root->childRowsByValue("alias", "name", -1);
    EXPECT_EQ(byValue.value(soft.get()).keys(), QStringList({"al"}));
    EXPECT_EQ(byValue.value(slaves.get()).keys(), QStringList({"s1", "s2"}));
    EXPECT_EQ(byValue.value(bare.get()).keys(), QStringList({""}));
}

TEST_F(DerivedFixture, TypeInformation)
{
    // The list flattens the tree: a gives 1 and 2, b gives 3. typeInfoInt wants exactly one
    // number, so three numbers and none at all both give -1.
    EXPECT_EQ(root->typeInfoInts("pair"), QList<int>({1, 2, 3}));
    EXPECT_EQ(root->typeInfoValues("pair").size(), 3);
    EXPECT_EQ(root->typeInfoInt("pair"), -1);
    EXPECT_EQ(root->typeInfoInt("one"), 5);
    EXPECT_EQ(root->typeInfoInt("none"), -1);
    const DeviceTableRowPtr slave = slaves->rowAt(0);
    EXPECT_EQ(slave->typeInfoInt("one"), -1) << "its table has no provider";
    EXPECT_TRUE(slave->typeInfo("one").isEmpty());
}

TEST_F(DerivedFixture, CachesGiveTheSameAnswers)
{
    // The run without caches is the reference. The provider count is taken after it, so the
    // difference below covers both cached runs: one call in the first, none in the second.
    const QString off = answers();
    const int callsOff = providerCalls;
    DeviceTableRow::setCacheEnabled(true);
    EXPECT_TRUE(DeviceTableRow::cacheEnabled());
    const QString first = answers();
    const QString second = answers();
    EXPECT_EQ(first, off);
    EXPECT_EQ(second, off);
    EXPECT_EQ(providerCalls - callsOff, 1) << "the second run is answered from the cache";
}

TEST_F(DerivedFixture, CachedAnswersIgnoreColumnsAndStructureUntilSwitchedOff)
{
    DeviceTableRow::setCacheEnabled(true);
    // This query stores the answer for kind 3 grouped by alias. The next one asks by name but gets
    // the stored answer, so both give al where f1 would be expected without caches.
    const auto byAlias = root->childRowsByValue("alias", "name", 3);
    const auto byName = root->childRowsByValue("name", "name", 3);
    EXPECT_EQ(byName.value(soft.get()).keys(), byAlias.value(soft.get()).keys())
        << "the column names are not part of the key";

    // A structural change is not seen while the caches are on...
    derive(*soft, {{"name", "f2"}, {"alias", "bl"}});
    // childRows(3) was not called earlier in this test, so the old count of 1 comes from what the
    // childRowsByValue queries stored on their way.
    EXPECT_EQ(root->childRows(3).value(soft.get()).size(), 1);
    // ...and is once they are switched off, which empties them.
    DeviceTableRow::setCacheEnabled(false);
    EXPECT_EQ(root->childRows(3).value(soft.get()).size(), 2);
    EXPECT_EQ(root->childRowsByValue("name", "name", 3).value(soft.get()).keys(), QStringList({"f1", "f2"}));
}

TEST_F(DerivedFixture, DestroyedRowsLeaveNoCachedAnswers)
{
    DeviceTableRow::setCacheEnabled(true);
    DeviceTableRowPtr temp = addRow(*owner, {{"name", "T"}});
    EXPECT_TRUE(temp->childRows(-1).isEmpty());
    EXPECT_EQ(temp->typeInfoInt("one"), 5);
    owner->removeRows(1, 1);
    temp.reset();
    // Rows made afterwards, possibly at the same address, start fresh.
    for (int i = 0; i < 8; ++i) {
        DeviceTableRowPtr next = addRow(*owner, {{"name", QString("N%1").arg(i)}});
        // derive names root as the template first, and the second call moves the row over to next.
        // Had the empty answer about T survived at the address of next, the size would be 0
        // instead of 1.
        derive(*slaves, {})->setTemplateRow(next);
        EXPECT_EQ(next->childRows(-1).size(), 1);
    }
}

TEST(DerivedRowCaches, RowsLastHeldByTheCachesLeaveThemWhole)
{
    // Each row of a long template chain is held, once its table lets go,
    // only by the cached answer about its template row; releasing one
    // releases the next from inside the caches' own bookkeeping.
    DeviceTableRow::setCacheEnabled(false);
    DeviceTableRow::setCacheEnabled(true);
    for (const bool byValue : {false, true}) {
        SCOPED_TRACE(byValue ? "by value" : "rows");
        auto chain = makeTable("c", {"name"}, {"name"});
        DeviceTableRowPtr previous;
        // r0 has no template and each later row names the one before it, so r0 to r298 have one
        // derived row apiece and r299 has none.
        for (int i = 0; i < 300; ++i) {
            DeviceTableRowPtr row = addRow(*chain, {{"name", QString("r%1").arg(i)}});
            if (previous)
                row->setTemplateRow(previous);
            previous = row;
        }
        previous.reset();
        for (const DeviceTableRowPtr& row : chain->rows()) {
            if (byValue)
                row->childRowsByValue("name", "name", -1);
            else
                row->childRows(-1);
        }
        // first keeps the head of the chain alive, while last is weak, so the test can watch r299
        // without holding it.
        const DeviceTableRowPtr first = chain->rowAt(0);
        const QWeakPointer<DeviceTableRow> last = chain->rows().last();
        chain->clear();
        EXPECT_EQ(chain->rowCount(), 0);
        EXPECT_FALSE(last.isNull()) << "held by the cached answer about its template";
        // Switching the caches off lets the rest of the chain go.
        DeviceTableRow::setCacheEnabled(false);
        EXPECT_TRUE(last.isNull());
        DeviceTableRow::setCacheEnabled(true);
        first->childRows(-1);

        // Releasing the first row from outside the caches, too.
        {
            auto again = makeTable("a", {"name"}, {"name"});
            DeviceTableRowPtr head = addRow(*again, {{"name", "h"}});
            DeviceTableRowPtr link = head;
            for (int i = 0; i < 300; ++i) {
                DeviceTableRowPtr row = addRow(*again, {{"name", QString("r%1").arg(i)}});
                row->setTemplateRow(link);
                link = row;
            }
            link.reset();
            // The casts give both branches the type void, as the two queries return different
            // types.
            for (const DeviceTableRowPtr& row : again->rows())
                byValue ? (void)row->childRowsByValue("name", "name", -1) : (void)row->childRows(-1);
            again->clear(); // only the caches hold the chain now, head aside
            // One release sets off the rest: with h goes the answer that held r0, with r0 the one
            // that held r1, so the other 300 rows go within this reset.
            head.reset();   // the head goes and takes the chain with it
        }

        // The caches still answer for rows made afterwards.
        auto later = makeTable("l", {"name"}, {"name"});
        DeviceTableRowPtr root = addRow(*later, {{"name", "R"}});
        for (int i = 0; i < 50; ++i)
            addRow(*later, {{"name", QString("d%1").arg(i)}})->setTemplateRow(root);
        EXPECT_EQ(root->childRows(-1).value(later.get()).size(), 50);
        EXPECT_EQ(root->childRowsByValue("name", "name", -1).value(later.get()).size(), 50);
    }
    DeviceTableRow::setCacheEnabled(false);
}

TEST(RowTypes, ResolutionThroughTemplates)
{
    auto owner = makeTable("o", {"name"}, {"name"});
    auto dependent = makeTable("d", {"name"}, {"name"});
    DeviceTableRowPtr root = addRow(*owner, {{"name", "R"}});
    DeviceTableRowPtr member = addRow(*dependent, {{"name", "Rm"}});
    DeviceTableRowPtr plain = addRow(*dependent, {{"name", "R"}});
    DeviceTableRowPtr lonely = addRow(*dependent, {{"name", "L"}});
    member->setTemplateRow(root);
    member->setMemberName("m");
    plain->setTemplateRow(root);

    root->setTypeName("T");
    DataTree members;
    members["m"] = DataTree("U");
    root->setExpansion(members);
    root->setResolvedTypeName("RT");
    root->setTypeCode(3);

    // What a row lacks comes from its template. Code 3 reaches both derived rows; member takes U
    // from the expansion for its resolved type too, not RT, because it has a member name. Without
    // a template the code is -1 and the names are empty.
    struct Case {
        const char* name;
        DeviceTableRowPtr row;
        int typeCode;
        QString typeOfEmpty;
        QString resolved;
    } cases[] = {
        {"root", root, 3, "T", "RT"},
        {"member", member, 3, "U", "U"},
        {"plain", plain, 3, "T", "RT"},
        {"lonely", lonely, -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.row->typeCode(), c.typeCode);
        EXPECT_EQ(c.row->typeOf(QString()), c.typeOfEmpty);
        EXPECT_EQ(c.row->resolvedType(), c.resolved);
    }
    EXPECT_EQ(root->typeOf("m"), "U");
    EXPECT_EQ(root->typeOf("zz"), "");
    // A value set on the row itself goes ahead of the inherited one: 8 replaces 3, and own
    // replaces U.
    member->setTypeCode(8);
    EXPECT_EQ(member->typeCode(), 8);
    member->setResolvedTypeName("own");
    EXPECT_EQ(member->resolvedType(), "own");
}

} // namespace
