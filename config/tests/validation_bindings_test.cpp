// Bindings between tables: rows that name a device and one of its tags,
// followed through the master tables (kind 0) and the soft tables (kind 3).

#include "validation_support.h"

#include "config/table/tablekey.h"

#include <gtest/gtest.h>

using namespace validationtest;

namespace {

// A tag table of one device, keyed by table id and name, whose rows report
// their type through the table's type-information provider.
std::unique_ptr<DeviceTable> tagTable(const QString& id, const QStringList& names)
{
    auto table = std::make_unique<DeviceTable>();
    table->setColumns({"name", "type"});
    table->setKeyColumns({"#ID", "name"});
    table->setIdAndTitle(id, id);
    table->setTypeInfoProvider([](const DeviceTableRow& row, const QString& name) {
        DataTree info;
        if (name.isEmpty())
            info["type"] = DataTree(row.valueVariant(QStringLiteral("type")).toString());
        return info;
    });
    for (const QString& name : names) {
        DeviceTableRowPtr row = table->insertRow(-1);
        row->setValue(QStringLiteral("name"), DataTree(name));
        row->setValue(QStringLiteral("type"), DataTree(QStringLiteral("int16")));
    }
    return table;
}

class Bindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        masters.insert("/plc/dev1", dev1Master.get());
        softs.insert("/plc/dev1", dev1Soft.get());
        softs.insert("/plc/dev2", dev2Soft.get());
    }

    void describe(bool tagEditable = true, bool tagEditableInTemplate = true)
    {
        fx.description.appendColumn(field("name"));
        fx.description.appendColumn(field("device_id"));
        TreeItemConfigField tag = field("tag_id");
        tag.editable = tagEditable;
        tag.editableInTemplate = tagEditableInTemplate;
        fx.description.appendColumn(tag);
        fx.bind(nullptr, "/plc/io%table-soft");
    }

    bool validate()
    {
        QList<QSet<QString>> keys;
        notes.clear();
        return fx.model->reValidate(keys, notes, "/plc/io%table-soft", {}, masters, softs);
    }

    std::unique_ptr<DeviceTable> dev1Master = tagTable("/plc/dev1%table-master", {"t1", "t2"});
    std::unique_ptr<DeviceTable> dev1Soft = tagTable("/plc/dev1%table-soft", {"t5"});
    std::unique_ptr<DeviceTable> dev2Soft = tagTable("/plc/dev2%table-soft", {"s1"});
    QMap<QString, DeviceTable*> masters;
    QMap<QString, DeviceTable*> softs;
    ModelFixture fx;
    QList<Notification> notes;
};

TEST_F(Bindings, BoundRowLooksInMastersThenInSofts)
{
    const DataTree found = DeviceTableModel::boundRow(masters, softs, "/plc/dev1", "t2");
    EXPECT_EQ(found.value("type").scalar().toString(), "int16");
    // Not among dev1's master tags: found in its soft table.
    EXPECT_FALSE(DeviceTableModel::boundRow(masters, softs, "/plc/dev1", "t5").isEmpty());
    // The tag may carry another table's id: only its last part counts.
    EXPECT_FALSE(DeviceTableModel::boundRow(masters, softs, "/plc/dev2", "/old/path%table-soft#s1").isEmpty());
    EXPECT_TRUE(DeviceTableModel::boundRow(masters, softs, "/plc/dev2", "t1").isEmpty());
    EXPECT_TRUE(DeviceTableModel::boundRow(masters, softs, "/plc/dev9", "t1").isEmpty());
    EXPECT_TRUE(DeviceTableModel::boundRow(masters, softs, "/plc/dev1", "").isEmpty());
}

TEST_F(Bindings, TagReferencesWithTheKeySeparator)
{
    // Tag names that hold '#' themselves, beside names that look like their
    // last part or like a table id and a name.
    auto tags = tagTable("/plc/dev3%table-soft", {"a#b", "b", "x#y#z", "y#z", "q"});
    QMap<QString, DeviceTable*> none;
    QMap<QString, DeviceTable*> withTags{{"/plc/dev3", tags.get()}};
    auto typed = [&](const char* tag) {
        const DeviceTableRowPtr row = tags->rowByKey(TableKey::join({tags->id(), tag}), false);
        EXPECT_TRUE(row) << tag;
        if (row)
            row->setValue(QStringLiteral("type"), DataTree(QString::fromLatin1(tag)));
    };
    for (const char* tag : {"a#b", "b", "x#y#z", "y#z", "q"})
        typed(tag);
    const struct {
        const char* tag;
        const char* found; // the name of the row found, "" for none
    } cases[] = {
        {"b", "b"},                             // a plain name
        {"a#b", "a#b"},                         // a name holding '#' is a whole name first
        {"x#y#z", "x#y#z"},
        {"/plc/dev3%table-soft#q", "q"},        // table id and name
        {"/plc/dev3%table-soft#a#b", "a#b"},    // table id and a name holding '#'
        {"/old/path%table-soft#y#z", "y#z"},    // an old table id: the name after it
        {"/old/path%table-soft#n#q", "q"},      // and last the part after the last '#'
        {"c#a#b", "a#b"},
        {"nothing", ""},                        // a name that does not exist
        {"x#nothing", ""},
        {"q#", ""},                             // no unnamed row is taken for "q#"
        {"#", ""},
    };
    for (const auto& c : cases) {
        for (const bool inSofts : {false, true}) {
            const DataTree found = inSofts ? DeviceTableModel::boundRow(none, withTags, "/plc/dev3", c.tag)
                                           : DeviceTableModel::boundRow(withTags, none, "/plc/dev3", c.tag);
            EXPECT_EQ(found.value("type").scalar().toString(), QString::fromLatin1(c.found)) << c.tag;
        }
    }
}

TEST_F(Bindings, EveryRowIsCheckedAndReported)
{
    describe();
    const QList<Cells> rows{
        {{"name", "ok"}, {"device_id", "/plc/dev1"}, {"tag_id", "t1"}},
        {{"name", "soft"}, {"device_id", "/plc/dev1"}, {"tag_id", "t5"}},
        {{"name", "reserved"}, {"device_id", "/plc/dev2"}, {"tag_id", "_RESERVED"}},
        {{"name", "nodevice"}, {"device_id", ""}, {"tag_id", "t1"}},
        {{"name", "notag"}, {"device_id", "/plc/dev1"}},
        {{"name", "unknowntag"}, {"device_id", "/plc/dev1"}, {"tag_id", "t9"}},
        {{"name", "wrongdevice"}, {"device_id", "/plc/dev2"}, {"tag_id", "t1"}},
        {{"name", "reservedunknown"}, {"device_id", "/plc/dev7"}, {"tag_id", "_RESERVED"}},
    };
    for (const Cells& cells : rows)
        fx.addRow(cells);

    EXPECT_FALSE(validate());
    EXPECT_EQ(noteTexts(notes), QStringList({"nodevice|Row has empty binding|name",
                                             "notag|Row has empty binding|name",
                                             "unknowntag|Row has invalid binding|name",
                                             "wrongdevice|Row has invalid binding|name",
                                             "reservedunknown|Row has invalid binding|name"}));
    const QList<QPair<QString, int>> tagFlags{{"ok", 0}, {"soft", 0}, {"reserved", 0}, {"nodevice", 8},
                                              {"notag", 8}, {"unknowntag", 8}, {"wrongdevice", 8},
                                              {"reservedunknown", 0}};
    for (int r = 0; r < tagFlags.size(); ++r) {
        EXPECT_EQ(fx.flags(r, "tag_id"), tagFlags[r].second) << tagFlags[r].first.toStdString();
        EXPECT_EQ(fx.flags(r, "device_id"), r == 7 ? 8 : 0) << tagFlags[r].first.toStdString();
    }
    EXPECT_EQ(fx.model->index(5, 2).data(Qt::ToolTipRole).toString(), "Invalid binding");

    // The bound table changes: the binding follows on the next validation.
    dev1Master->rowAt(0)->setValue(QStringLiteral("name"), DataTree(QStringLiteral("t9")));
    validate();
    EXPECT_EQ(fx.flags(0, "tag_id"), 8);
    EXPECT_EQ(fx.flags(5, "tag_id"), 0);
}

TEST_F(Bindings, TagsThatCannotBeEditedHereAreNotChecked)
{
    describe(false);
    fx.addRow({{"name", "a"}, {"device_id", "/plc/dev9"}, {"tag_id", "t1"}});
    EXPECT_TRUE(validate());
}

TEST_F(Bindings, TemplateTablesSkipTagsLockedInTemplates)
{
    describe(true, false);
    fx.addRow({{"name", "a"}, {"device_id", "/plc/dev9"}, {"tag_id", "t1"}});
    EXPECT_FALSE(validate());
    fx.model->setTemplateMode(true);
    EXPECT_TRUE(validate());
}

} // namespace
