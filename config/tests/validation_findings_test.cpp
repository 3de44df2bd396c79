// Findings of DeviceTableModel::reValidate on single tables: which cells are
// flagged, what is reported, and how flagged cells look in the views.

#include "validation_support.h"

#include "config/description/fieldfilters.h"
#include "config/model/devicetablerole.h"

#include <QBrush>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace validationtest;

namespace {

// flags is the full value expected for the cell, a sum of the bits 1, 2, 4 and 8, not a single
// finding.
struct FlaggedCell
{
    int row;
    QString field;
    int flags;
};

// One table with everything reValidate is expected to say about it. Cells not listed in flagged
// must come out with no flag at all, so a case also states what is not a finding.
struct FindingCase
{
    const char* name;
    std::function<void(TableDescription&)> describe;
    QList<Cells> rows;
    QSet<QString> usedNames;
    QList<FlaggedCell> flagged;
    QStringList notes; // subobject|text|param
};

// Kept as the text "#ff6c70", because the test compares colours by name.
const QString flagColour = QColor(255, 108, 112).name();

// Takes a single bit, not a sum. Bit 8 has no case of its own and is served by the default.
QString toolTipLine(int bit)
{
    switch (bit) {
    case 1: return QStringLiteral("Value already used.");
    case 2: return QStringLiteral("Invalid format.");
    case 4: return QStringLiteral("Value referenced, but not used");
    default: return QStringLiteral("Invalid binding");
    }
}

TreeItemConfigField hexField(const QString& id, bool editable = true)
{
    TreeItemConfigField f = field(id);
    f.format = QStringLiteral("hex");
    f.editable = editable;
    return f;
}

// The list is built on the first call, which comes from the suite's instantiation at the end of
// the cases.
const QList<FindingCase>& cases()
{
    static const QList<FindingCase> list{
        {"HexTexts",
         [](TableDescription& d) {
             d.appendColumn(field("name"));
             // Two of the six rows fail: "0x1A2" has an odd number of digits after its prefix, and
             // "1Z" mixes a digit with a foreign letter. Pairs set apart by a space, a quoted
             // text, a text without a single hex digit and an empty one all pass.
             d.appendColumn(hexField("data"));
         },
         {{{"name", "odd"}, {"data", "0x1A2"}},
          {{"name", "pairs"}, {"data", "1A 2B"}},
          {{"name", "nodigit"}, {"data", "zz"}},
          {{"name", "bad"}, {"data", "1Z"}},
          {{"name", "quoted"}, {"data", "\"AB\""}},
          {{"name", "empty"}, {"data", ""}}},
         {},
         {{0, "data", 2}, {3, "data", 2}},
         {"odd|Invalid hex string|", "bad|Invalid hex string|"}},

        {"ReadOnlyFieldsAreNotChecked",
         [](TableDescription& d) {
             d.appendColumn(field("name"));
             d.appendColumn(hexField("data", false));
         },
         {{{"name", "a"}, {"data", "xyz"}}},
         {},
         {},
         {}},

        {"NameFilter",
         [](TableDescription& d) {
             TreeItemConfigField f = field("name");
             // One call serves both members: its result is the filter, and nameFilter is handed
             // over by address. The slash and the quote are refused, while a space and an empty
             // name pass.
             f.filter = FieldFilters::expand(QStringLiteral("name_hard"), &f.nameFilter);
             d.appendColumn(f);
         },
         {{{"name", "pump 1"}}, {{"name", "bad/name"}}, {{"name", "it's"}}, {{"name", ""}}},
         {},
         {{1, "name", 2}, {2, "name", 2}},
         {"bad/name|Invalid format.|", "it's|Invalid format.|"}},

        {"MessagePlaceholdersWithoutOwner",
         [](TableDescription& d) {
             d.modelKind = 5;
             d.appendColumn(field("name"));
             TreeItemConfigField text = field("text");
             // One cell can give several reports but carries the flag once: m2 has an unknown
             // variable and an unknown dictionary. The missing brace in m3 does not hide its
             // placeholder, and empty ones as in m4 are ignored. Reports show the names in lower
             // case.
             text.checkMessageFormat = true;
             d.appendColumn(text);
         },
         {{{"name", "m1"}, {"text", "{context} at {Device}"}},
          {{"name", "m2"}, {"text", "{Foo} is {context:Units}"}},
          {{"name", "m3"}, {"text", "value {context.x"}},
          {{"name", "m4"}, {"text", "{} and {:}"}}},
         {},
         {{1, "text", 2}, {2, "text", 2}},
         {"m2|Invalid variable: foo|", "m2|Invalid dictionary: units|", "m3|Invalid variable: context.x|"}},

        {"UnusedRowsThatExpressionsUse",
         [](TableDescription& d) {
             // The finding needs both halves: a is switched off and named in the used names, b is
             // switched off but not named, c is named but in use. The flag goes to the name cell,
             // not to the switch.
             d.appendColumn(field("_use"));
             d.appendColumn(field("name"));
             d.appendColumn(field("comment"));
         },
         {{{"_use", "false"}, {"name", "a"}, {"comment", "x"}},
          {{"_use", "false"}, {"name", "b"}},
          {{"_use", "true"}, {"name", "c"}}},
         {"a", "c"},
         {{0, "name", 4}},
         {"a|Row referenced, but not used|name"}},

        {"AddressRuleWithScopesAndConditions",
         [](TableDescription& d) {
             d.appendColumn(field("name"));
             TreeItemConfigField area = field("area");
             // The third argument is the scope. Coils and inputs share scope 1 and so one range of
             // addresses, which makes row b collide with a at address 5. Registers have no scope
             // and stand by themselves, so c is free to use 5 too.
             area.options.options = {option("coils", 0, 1), option("inputs", 1, 1), option("registers", 2)};
             d.appendColumn(area);
             d.appendColumn(field("addr"));
             TreeItemConfigField bit = field("bit");
             // While the condition fails, the bit is left out of the address. Row e therefore
             // equals c in spite of its bit 3, whereas f and g are new with bits 3 and 4, and h
             // repeats g.
             bit.useCondition.set({"packed", "true"});
             d.appendColumn(bit);
             d.appendColumn(field("packed"));
             d.appendColumn(field("proto"));
             AddressRule rule;
             // "missing" names no column and must not disturb the rule. In a collision the cells
             // that made up the address are flagged, so e gets no flag on its bit and h does; the
             // report names just the first field.
             rule.fields = QStringList{"area", "addr", "bit", "missing"};
             // Rows that fail the condition take no part in the rule: d has the same area and
             // address as a, but another proto.
             rule.condition.set({"proto", "tcp"});
             d.addressRules.append(rule);
         },
         {{{"name", "a"}, {"area", "0"}, {"addr", "5"}, {"proto", "tcp"}},
          // Same scope as "coils": the same address.
          {{"name", "b"}, {"area", "1"}, {"addr", "5"}, {"proto", "tcp"}},
          {{"name", "c"}, {"area", "2"}, {"addr", "5"}, {"proto", "tcp"}},
          // Outside the rule's condition.
          {{"name", "d"}, {"area", "0"}, {"addr", "5"}, {"proto", "udp"}},
          // The bit counts only while "packed" holds.
          {{"name", "e"}, {"area", "2"}, {"addr", "5"}, {"bit", "3"}, {"proto", "tcp"}},
          {{"name", "f"}, {"area", "2"}, {"addr", "5"}, {"bit", "3"}, {"packed", "true"}, {"proto", "tcp"}},
          {{"name", "g"}, {"area", "2"}, {"addr", "5"}, {"bit", "4"}, {"packed", "true"}, {"proto", "tcp"}},
          {{"name", "h"}, {"area", "2"}, {"addr", "5"}, {"bit", "4"}, {"packed", "true"}, {"proto", "tcp"}}},
         {},
         {{1, "area", 1}, {1, "addr", 1}, {4, "area", 1}, {4, "addr", 1},
          {7, "area", 1}, {7, "addr", 1}, {7, "bit", 1}},
         {"b|Value already used|area", "e|Value already used|area", "h|Value already used|area"}},
    };
    return list;
}

class Findings : public ::testing::TestWithParam<FindingCase>
{
};

TEST_P(Findings, FlagsReportsAndColours)
{
    const FindingCase& c = GetParam();
    ModelFixture fx;
    // The columns have to be in place before the model is bound, and the rows come after that.
    c.describe(fx.description);
    fx.bind();
    for (const Cells& cells : c.rows)
        fx.addRow(cells);

    QList<QSet<QString>> ruleKeys;
    QList<Notification> notes;
    const bool ok = fx.model->reValidate(ruleKeys, notes, "/plc/dev%table-master", c.usedNames, {}, {});

    // The return value says whether the table is free of findings, so it must agree with the list
    // of flagged cells.
    EXPECT_EQ(ok, c.flagged.isEmpty());
    EXPECT_EQ(noteTexts(notes), c.notes);
    for (const Notification& n : notes) {
        EXPECT_EQ(n.node(), "/plc/dev%table-master");
        EXPECT_EQ(n.level(), Notification::Important);
    }
    // reValidate brings the list to one set for each address rule, even when it was passed in
    // empty.
    EXPECT_EQ(ruleKeys.size(), fx.description.addressRules.size());

    // Every cell: its flags, its colour and its tool tip.
    for (int r = 0; r < fx.model->rowCount(); ++r) {
        for (int f = 0; f < fx.description.columnCount(); ++f) {
            const QString id = fx.description.column(f).id;
            int expected = 0;
            // The last matching entry wins, so a cell with two findings needs one entry with the
            // summed bits.
            for (const FlaggedCell& cell : c.flagged)
                if (cell.row == r && cell.field == id)
                    expected = cell.flags;
            SCOPED_TRACE(QStringLiteral("row %1 field %2").arg(r).arg(id).toStdString());
            EXPECT_EQ(fx.flags(r, id), expected);

            // Fields and model columns are counted separately. The index has to go through
            // columnOfField, or the colour of another cell might be read.
            const QModelIndex index = fx.model->index(r, fx.model->columnOfField(f));
            const QVariant background = index.data(Qt::BackgroundRole);
            const QString tip = index.data(Qt::ToolTipRole).toString();
            if (expected) {
                EXPECT_EQ(background.value<QBrush>().color().name(), flagColour);
                // Checks both directions: the line of each bit that is set must be in the tip, and
                // the lines of the other bits must not.
                for (int bit : {1, 2, 4, 8})
                    EXPECT_EQ(tip.contains(toolTipLine(bit)), (expected & bit) != 0) << tip.toStdString();
            } else {
                // A clean cell may have some other background, so the test rules out just the
                // colour of findings.
                EXPECT_NE(background.value<QBrush>().color().name(), flagColour);
            }
        }
    }
}

// The name of a case becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Validation, Findings, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<FindingCase>& info) { return info.param.name; });

TEST(Validation, RedrawsOnlyWhenFlagsChange)
{
    ModelFixture fx;
    fx.description.appendColumn(field("name"));
    fx.description.appendColumn(hexField("data"));
    fx.bind();
    DeviceTableRowPtr row = fx.addRow({{"name", "a"}, {"data", "1Z"}});
    // The spy starts after the row is added, so what it counts at first is the work of the
    // validation alone.
    QSignalSpy changed(fx.model.get(), &QAbstractItemModel::dataChanged);

    QList<QSet<QString>> keys;
    QList<Notification> notes;
    EXPECT_FALSE(fx.model->reValidate(keys, notes, "n", {}, {}, {}));
    ASSERT_EQ(changed.count(), 1);
    // A single signal covers the row from its first to its last column, though only one cell
    // changed its flags.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), fx.model->index(0, 0));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), fx.model->index(0, 1));

    // The same findings again: nothing to redraw, but reported again.
    EXPECT_FALSE(fx.model->reValidate(keys, notes, "n", {}, {}, {}));
    EXPECT_EQ(changed.count(), 1);
    // reValidate appends to the notes and does not clear them, so two runs leave the same finding
    // twice.
    EXPECT_EQ(notes.size(), 2);

    // Fixed: the flag goes and the views hear of it.
    ASSERT_TRUE(fx.model->setData(fx.model->index(0, 1), "1A"));
    // Drops the signal that the edit itself sent, leaving the one that removes the flag.
    changed.clear();
    notes.clear();
    EXPECT_TRUE(fx.model->reValidate(keys, notes, "n", {}, {}, {}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_EQ(fx.flags(0, "data"), 0);
}

TEST(Validation, HexToolTipShowsSpacedDigitsAboveTheFinding)
{
    ModelFixture fx;
    fx.description.appendColumn(field("name"));
    fx.description.appendColumn(hexField("data"));
    fx.bind();
    fx.addRow({{"name", "a"}, {"data", "0x0a0B"}});
    fx.addRow({{"name", "b"}, {"data", "0x0a0"}});
    QList<QSet<QString>> keys;
    QList<Notification> notes;
    fx.model->reValidate(keys, notes, "n", {}, {}, {});
    // The tip is a tidied form of the text: prefix removed, letters in upper case, digits in
    // pairs.
    EXPECT_EQ(fx.model->index(0, 1).data(Qt::ToolTipRole).toString(), "0A 0B");
    // The odd digit stays alone at the end, and the finding follows on a line of its own.
    EXPECT_EQ(fx.model->index(1, 1).data(Qt::ToolTipRole).toString(), "0A 0\r\nInvalid format.");
}

TEST(Validation, RuleKeysCarryAcrossTablesOnlyWhenCheckingParents)
{
    // Two rules over the same column; only the first checks parents.
    auto describe = [](TableDescription& d) {
        d.appendColumn(field("name"));
        d.appendColumn(field("addr"));
        AddressRule parents;
        parents.fields = QStringList{"addr"};
        // This rule looks at addresses used in other tables as well. The second one keeps the
        // default and is confined to its own table.
        parents.checkParents = true;
        AddressRule local;
        local.fields = QStringList{"name"};
        d.addressRules = {parents, local};
    };
    ModelFixture first;
    describe(first.description);
    first.bind();
    first.addRow({{"name", "a"}, {"addr", "1"}});
    first.addRow({{"name", "a"}, {"addr", "2"}});
    ModelFixture second;
    describe(second.description);
    second.bind(nullptr, "/plc/dev2%table-master");
    second.addRow({{"name", "a"}, {"addr", "3"}});
    second.addRow({{"name", "b"}, {"addr", "2"}});

    QList<QSet<QString>> ruleKeys;
    QList<Notification> notes;
    EXPECT_FALSE(first.model->reValidate(ruleKeys, notes, "first", {}, {}, {}));
    // The repeated name is found within the first table. The first row with a value stays clean
    // and the later one is flagged.
    EXPECT_EQ(noteTexts(notes), QStringList({"a|Value already used|name"}));
    EXPECT_EQ(first.flags(0, "name"), 0);
    EXPECT_EQ(first.flags(1, "name"), 1);
    ASSERT_EQ(ruleKeys.size(), 2);
    // The set of the parent rule keeps the addresses for the next table. The set of the local rule
    // is empty again, though its names were compared during the run.
    EXPECT_EQ(ruleKeys[0], QSet<QString>({"1", "2"}));
    EXPECT_TRUE(ruleKeys[1].isEmpty());

    notes.clear();
    // Passing the same ruleKeys again is what links the two tables; a fresh list would make
    // address 2 look unused.
    EXPECT_FALSE(second.model->reValidate(ruleKeys, notes, "second", {}, {}, {}));
    // "a" is new to the second table; address 2 was used by the first.
    EXPECT_EQ(noteTexts(notes), QStringList({"b|Value already used|addr"}));
    // The node in a report is the text passed to reValidate, not the id the table was bound with.
    EXPECT_EQ(notes.first().node(), "second");
    EXPECT_EQ(second.flags(0, "addr"), 0);
    EXPECT_EQ(second.flags(1, "addr"), 1);
    EXPECT_EQ(second.flags(1, "name"), 0);
}

TEST(Validation, MarksFollowTheirRows)
{
    ModelFixture f;
    f.description.appendColumn(field("name"));
    f.description.appendColumn(hexField("data"));
    f.bind();
    f.addRow({{"name", "good1"}, {"data", "0A"}});
    f.addRow({{"name", "bad"}, {"data", "1Z"}});
    f.addRow({{"name", "good2"}, {"data", "0B"}});
    QList<QSet<QString>> keys;
    QList<Notification> notes;
    EXPECT_FALSE(f.model->reValidate(keys, notes, "n", {}, {}, {}));
    // Nothing below validates again, so every later check shows how this one mark is carried along
    // by row changes.
    ASSERT_EQ(f.flags(1, "data"), 2);

    // Rows good / bad / good; the first goes: the mark stays with "bad".
    ASSERT_TRUE(f.model->removeRows(0, 1));
    EXPECT_EQ(f.flags(0, "data"), 2);
    EXPECT_EQ(f.flags(1, "data"), 0);
    const QModelIndex marked = f.model->index(0, 1);
    EXPECT_EQ(f.model->data(marked, Qt::BackgroundRole).value<QBrush>().color().name(), flagColour);
    // A cell without a mark gives no background at all here, not just a different colour.
    EXPECT_EQ(f.model->data(f.model->index(1, 1), Qt::BackgroundRole), QVariant());

    // Moved down, and a row inserted above it.
    ASSERT_TRUE(f.model->moveRow(0, 1));
    EXPECT_EQ(f.flags(0, "data"), 0);
    EXPECT_EQ(f.flags(1, "data"), 2);
    ASSERT_TRUE(f.model->insertRows(0, 1));
    EXPECT_EQ(f.flags(2, "data"), 2);
    EXPECT_EQ(f.flags(0, "data"), 0);

    // Gone with its row: no row that follows inherits it.
    ASSERT_TRUE(f.model->removeRows(2, 1));
    f.addRow({{"name", "fresh"}, {"data", "0C"}});
    // The row added last takes the position that the marked row had, which is where a mark kept by
    // row number would show up.
    for (int row = 0; row < f.model->rowCount(); ++row)
        EXPECT_EQ(f.flags(row, "data"), 0) << row;
}

TEST(Validation, SwitchedOffValidationLeavesFlagsAlone)
{
    // A parameter table is a model with validation switched off.
    class Unvalidated : public DeviceTableModel
    {
    public:
        Unvalidated() { setValidateEnabled(false); }
        // Sets the mark from inside a subclass, as no validation run will do it for this model.
        void flagCell() { markCell(0, 1, 2); }
    };
    TableDescription description;
    description.appendColumn(field("name"));
    description.appendColumn(hexField("data"));
    Unvalidated model;
    model.setTableDescription(&description);
    DeviceTableRowPtr row = model.table().insertRow(-1);
    row->setValue(1, DataTree("zz1"));
    model.flagCell();

    QList<QSet<QString>> keys;
    QList<Notification> notes;
    // With validation off the call reports success without looking at the cells, whatever marks
    // they carry.
    EXPECT_TRUE(model.reValidate(keys, notes, "n", {}, {}, {}));
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_TRUE(keys.isEmpty());
    // The mark set by hand survives. With validation on, a run brings the flags up to date and may
    // clear them.
    EXPECT_EQ(model.validationFlags(0, 1), 2);
}

} // namespace
