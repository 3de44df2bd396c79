/*
 * Checks how YAML text becomes table and field descriptions, and how the lookups on the result
 * answer. Most tests go through readTable, which parses a text and reads table "t" from it; the
 * option tests read FieldOptions directly. One parameterised test runs a list of small YAML
 * snippets, each paired with a check on the single column it yields. The later tests cover what
 * depends on more than one field: visibility by kind, shared lists and fields, alternatives, rules
 * written beside the table, and column lookups. Each test builds its own descriptions, so the
 * order of the tests does not matter.
 */
#include "config/description/fieldfilters.h"
#include "config/description/parametertypes.h"
#include "config/description/tabledescription.h"
#include "config/description/tabledescriptionowner.h"
#include "config/document/datatree.h"

#include "config/tests/yamltext.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The table name is fixed, so a text must put its columns under the key t and its rules under keys
// derived from it, such as t-addresses or validation-t. The defaults mean kind 0, no alternative
// and nothing shared, so a test passes just what it varies.
TableDescription readTable(const char* text, int kind = 0, const QString& alternative = QString(),
                           const QMap<QString, TableDescription>& lists = {},
                           const QMap<QString, TreeItemConfigField>& fields = {})
{
    TableDescription description;
    description.read(parseYaml(text), QStringLiteral("t"), lists, fields, kind, alternative);
    return description;
}

// One field described alone in table "t".
struct FieldCase
{
    // Becomes the last part of the test's name, so it must be unique within the list and made of
    // letters and digits, as GoogleTest requires.
    const char* name;
    const char* yaml;
    // Returns void because the ASSERT macros need that. A failing ASSERT leaves the lambda, not
    // the test body, which is enough here since nothing follows the call.
    std::function<void(const TreeItemConfigField&)> check;
};

// Carries the parameter type and no set-up of its own.
class FieldReading : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(FieldReading, ReadsKeysAsDescribed)
{
    const TableDescription description = readTable(GetParam().yaml);
    // An ASSERT, because the check below would otherwise look at a column that was never read.
    ASSERT_EQ(description.columnCount(), 1);
    GetParam().check(description.column(0));
}

// The snippets have one field each, so a failure points at one key or one pair of keys. The
// comparisons sit in lambdas and run when the test runs, not when this array is initialised.
const FieldCase fieldCases[] = {
    {"SelectValue",
     "t:\n  - id: os\n    type: select_value\n    options: [any, windows, linux]\n    default: any\n",
     [](const TreeItemConfigField& f) {
         // select_value is stored as plain "select" plus the selectValue flag. The flag makes an
         // option's own text its value: option 1 is "windows" here, whereas an ordinary select
         // would give the number 1.
         EXPECT_EQ(f.type, "select");
         EXPECT_TRUE(f.options.selectValue);
         ASSERT_EQ(f.options.options.size(), 3);
         EXPECT_EQ(f.options.options.at(1).value, QVariant("windows"));
         EXPECT_EQ(f.options.options.at(2).title, "linux");
         EXPECT_EQ(f.defaultValue, QVariant("any"));
         EXPECT_EQ(f.typeHint, "select");
         // Without a title key the id serves as the title.
         EXPECT_EQ(f.title, "os");
     }},
    {"PlainInt",
     "t:\n  - id: id\n    title: ID\n    type: int\n    editable: false\n",
     [](const TreeItemConfigField& f) {
         EXPECT_FALSE(f.editable);
         // The argument tells whether the question is asked for a template; false is the ordinary
         // case, which the editable key decides.
         EXPECT_FALSE(f.isEditable(false));
         EXPECT_EQ(f.type, "int");
         // A field that names no group lands in "main".
         EXPECT_EQ(f.group, "main");
         EXPECT_EQ(f.typeHint, "int");
         EXPECT_EQ(f.title, "ID");
     }},
    {"CheckboxHint", "t:\n  - id: c\n    type: checkbox\n",
     [](const TreeItemConfigField& f) {
         EXPECT_EQ(f.type, "checkbox");
         // The type stays "checkbox" for display while the hint says what is stored, so the two
         // must not be merged.
         EXPECT_EQ(f.typeHint, "bool");
     }},
    {"ByteNormalised", "t:\n  - id: b\n    type: byte\n",
     [](const TreeItemConfigField& f) {
         // Narrow types are folded into a general one, and typeHint is where the original name
         // survives. Dropping the hint would lose the difference between byte and int.
         EXPECT_EQ(f.type, "int");
         EXPECT_EQ(f.typeHint, "byte");
     }},
    {"FloatNormalised", "t:\n  - id: f\n    type: float\n",
     [](const TreeItemConfigField& f) {
         EXPECT_EQ(f.type, "double");
         EXPECT_EQ(f.typeHint, "float");
     }},
    {"SelectWithoutSourceHintsInt", "t:\n  - id: s\n    type: select\n    options: [a, b]\n",
     [](const TreeItemConfigField& f) {
         // Options without keys take their position as value, so "b" is 1 and the hint is "int" to
         // match. The next case shows that a number_source keeps the hint at "select".
         EXPECT_EQ(f.typeHint, "int");
         EXPECT_EQ(f.options.options.at(1).value, QVariant(1));
     }},
    {"SelectWithSourceKeepsHint", "t:\n  - id: s\n    type: select\n    number_source: ports\n",
     [](const TreeItemConfigField& f) {
         EXPECT_EQ(f.typeHint, "select");
         EXPECT_EQ(f.numberSource, "ports");
     }},
    {"TypeSelect", "t:\n  - id: ty\n    type: type_select\n",
     [](const TreeItemConfigField& f) {
         EXPECT_EQ(f.type, "select");
         // type_select brings its own options, since the YAML lists none. "int" is at position 1
         // and "double" at 2, and titleIndex leads from a title back to that position.
         ASSERT_EQ(f.options.options.size(), 3);
         EXPECT_EQ(f.options.options.at(2).title, "double");
         EXPECT_EQ(f.options.titleIndex.value("int"), 1);
         EXPECT_EQ(f.typeHint, "int");
     }},
    {"BoolOptions", "t:\n  - id: on\n    type: bool\n",
     [](const TreeItemConfigField& f) {
         EXPECT_EQ(f.type, "bool");
         EXPECT_EQ(f.options.titleForValue(0), "No");
         EXPECT_EQ(f.options.titleForValue(1), "Yes");
         // A bool has titles for 0 and 1 only; a value beyond them is shown as its own text.
         EXPECT_EQ(f.options.titleForValue(5), "5");
     }},
    {"DefaultWithoutBlank", "t:\n  - id: d\n    default:0\n",
     [](const TreeItemConfigField& f) { EXPECT_EQ(f.defaultValue, QVariant("0")); }},
    {"EmptyTypeIsString", "t:\n  - id: e\n",
     [](const TreeItemConfigField& f) {
         // A missing type reads as "string", and the hint stays empty instead of repeating it.
         EXPECT_EQ(f.type, "string");
         EXPECT_TRUE(f.typeHint.isEmpty());
     }},
    {"ExplicitTypeHint", "t:\n  - id: h\n    type: int16\n    typeHint: word\n",
     [](const TreeItemConfigField& f) {
         EXPECT_EQ(f.type, "int");
         // A written typeHint wins over the one that would be derived from the type, here "int16".
         EXPECT_EQ(f.typeHint, "word");
     }},
    {"LimitsWithComma", "t:\n  - id: l\n    min: 1,5\n    max: '-2.25'\n",
     [](const TreeItemConfigField& f) {
         // A comma counts as decimal separator, so 1,5 becomes the number 1.5. The type is checked
         // as well, because a limit left as text could still convert by luck.
         EXPECT_EQ(f.minimum.type(), QVariant::Double);
         EXPECT_DOUBLE_EQ(f.minimum.toDouble(), 1.5);
         EXPECT_DOUBLE_EQ(f.maximum.toDouble(), -2.25);
     }},
    {"DescriptionWins", "t:\n  - id: d\n    desc: short\n    description: long\n",
     [](const TreeItemConfigField& f) { EXPECT_EQ(f.description, "long"); }},
    {"IpFilter", "t:\n  - id: ip\n    filter: ip\n",
     [](const TreeItemConfigField& f) { EXPECT_EQ(f.filter, FieldFilters::ipAddress()); }},
    {"HardNameFilter", "t:\n  - id: n\n    filter: name_hard\n",
     [](const TreeItemConfigField& f) {
         // One letter followed by 1 to 254 letters, digits or underscores, so a name has 2 to 255
         // characters. nameFilter keeps the general name pattern beside it.
         EXPECT_EQ(f.filter, "^[a-zA-Z][a-zA-Z0-9_]{1,254}$");
         EXPECT_EQ(f.nameFilter, FieldFilters::name());
     }},
    {"OwnFilterKept", "t:\n  - id: n\n    filter: \"^[0-9]+$\"\n",
     [](const TreeItemConfigField& f) { EXPECT_EQ(f.filter, "^[0-9]+$"); }},
    {"OnChange", "t:\n  - id: o\n    onchange: ['1,2', mode, auto]\n",
     [](const TreeItemConfigField& f) {
         // The quoted '1,2' is one YAML item and is split at the comma into two triggers. The
         // second and third items are the target column and the value it gets; with fewer than
         // three items nothing is set, as the next case shows.
         EXPECT_EQ(f.onChange.triggerValues, QStringList({"1", "2"}));
         EXPECT_EQ(f.onChange.targetColumn, "mode");
         EXPECT_EQ(f.onChange.targetValue, "auto");
     }},
    {"OnChangeNeedsThree", "t:\n  - id: o\n    onchange: [a, b]\n",
     [](const TreeItemConfigField& f) { EXPECT_FALSE(f.onChange.isSet()); }},
    {"UseConditionLastWins",
     "t:\n  - id: u\n    use: [kind, a]\n    _use_device_param: [_use, true, 1]\n",
     [](const TreeItemConfigField& f) {
         // Both keys write the same useCondition, and the second replaces the first completely:
         // neither the column "kind" nor the value "a" survives.
         EXPECT_EQ(f.useCondition.column, "_use");
         // The first item names the column and the rest form the set of accepted values, so their
         // order is lost.
         EXPECT_EQ(f.useCondition.values, QSet<QString>({"true", "1"}));
         EXPECT_TRUE(f.useCondition.fromDeviceParameters);
     }},
    {"AutocompleteMib", "t:\n  - id: m\n    autocomplete_mib: [oid, mib]\n",
     [](const TreeItemConfigField& f) {
         EXPECT_EQ(f.autocompleteColumn, "oid");
         EXPECT_EQ(f.autocompleteType, "mib");
     }},
    {"FlagsAndScanning",
     "t:\n  - id: x\n    important: true\n    optional: false\n    editableInTemplate: false\n"
     "    is_hidden: true\n    group: \"\"\n    scanning:\n      from: a\n      to: b\n",
     [](const TreeItemConfigField& f) {
         EXPECT_TRUE(f.important);
         EXPECT_FALSE(f.optional);
         // editableInTemplate leaves ordinary editing alone: the answer is true for false and
         // false for true.
         EXPECT_TRUE(f.isEditable(false));
         EXPECT_FALSE(f.isEditable(true));
         EXPECT_TRUE(f.hidden);
         // An explicitly empty group reads the same as a missing one.
         EXPECT_EQ(f.group, "main");
         EXPECT_EQ(f.scanning.value("to"), "b");
     }},
    {"OptionMaps",
     "t:\n  - id: mode\n    type: select\n    prefixType: true\n    options:\n"
     "      - title: Read\n        rw_mode: 1\n        type: r\n        desc: reading only\n"
     "      - title: Write\n        key: 5\n        address_scope: 3\n",
     [](const TreeItemConfigField& f) {
         ASSERT_EQ(f.options.options.size(), 2);
         // prefixType puts the option's type in brackets before its title, so type "r" and title
         // "Read" give "(r) Read".
         EXPECT_EQ(f.options.options.at(0).title, "(r) Read");
         EXPECT_EQ(f.options.options.at(0).accessMode, 1);
         // A written key replaces the position as value, and it stays text: "5", not the number 5.
         EXPECT_EQ(f.options.options.at(1).value, QVariant("5"));
         EXPECT_EQ(f.options.options.at(1).addressScope, 3);
         // One option is enough to raise each of these flags for the whole field. Here just "Read"
         // has a type, an rw_mode and a desc. The case below shows that isTypeCol: false overrides
         // the flag won from the options.
         EXPECT_TRUE(f.options.typeColumn);
         EXPECT_TRUE(f.options.accessColumn);
         EXPECT_TRUE(f.options.hasDescriptions);
     }},
    {"TypeColumnOverridden",
     "t:\n  - id: k\n    isTypeCol: false\n    options:\n      - title: A\n        type: int\n",
     [](const TreeItemConfigField& f) { EXPECT_FALSE(f.options.typeColumn); }},
    {"Migrate", "t:\n  - id: m\n    migrate:\n      old: new\n",
     [](const TreeItemConfigField& f) { EXPECT_EQ(f.options.migrate.value("old"), "new"); }},
};

// The generator replaces the running number in the test name, so a failure reads
// Description/FieldReading.ReadsKeysAsDescribed/SelectValue.
INSTANTIATE_TEST_SUITE_P(Description, FieldReading, ::testing::ValuesIn(fieldCases),
                         [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// One field per visibility key, named after what it switches, next to name and _use, which some
// kinds treat specially. The last entry has no id and is expected in none of the lists below.
const char* kindsDocument =
    "t:\n"
    "  - id: name\n"
    "  - id: _use\n"
    "  - id: plain\n"
    "  - id: notemplate\n"
    "    show_in_template: false\n"
    "  - id: nodevice\n"
    "    show_device_params: false\n"
    "  - id: templateparam\n"
    "    show_template_params: true\n"
    "  - id: noconf\n"
    "    show_template_conf_params: false\n"
    "  - id: nomaster\n"
    "    show_master: false\n"
    "  - title: No id\n";

TEST(DescriptionKinds, VisibilityFollowsKind)
{
    // The ids are listed in document order, which the comparison checks too. Kind 0 loses
    // nodevice; kind 1 loses notemplate as well; kind 5 keeps just the field that asks for it;
    // kind 6 brings nodevice back but loses noconf.
    struct Case {
        int kind;
        QStringList ids;
    } cases[] = {
        {0, {"name", "_use", "plain", "notemplate", "templateparam", "noconf", "nomaster"}},
        {1, {"name", "_use", "plain", "templateparam", "noconf", "nomaster"}},
        {3, {"name", "_use", "plain", "notemplate", "templateparam", "noconf", "nomaster"}},
        {5, {"templateparam"}},
        {6, {"name", "_use", "plain", "notemplate", "nodevice", "templateparam", "nomaster"}},
    };
    for (const Case& c : cases) {
        const TableDescription d = readTable(kindsDocument, c.kind);
        EXPECT_EQ(d.columnIds(), c.ids) << "kind " << c.kind;
        EXPECT_EQ(d.kind, c.kind);
    }
}

// Reads the same text twice. With kind 3 the fields name and _use are primary and name is locked;
// with kind 0 the plain field is primary too and name can be edited.
TEST(DescriptionKinds, SoftTablesMarkNameAndUse)
{
    const TableDescription soft = readTable(kindsDocument, 3);
    const TreeItemConfigField& name = soft.column(soft.fieldIndex("name"));
    EXPECT_TRUE(name.primary);
    EXPECT_FALSE(name.editable);
    EXPECT_TRUE(soft.column(soft.fieldIndex("_use")).primary);
    EXPECT_FALSE(soft.column(soft.fieldIndex("plain")).primary);
    // show_master: false does not drop the column in kind 3. It stays in columnIds and is marked
    // hidden, so indexes still count it; kind 0 leaves it visible.
    EXPECT_TRUE(soft.column(soft.fieldIndex("nomaster")).hidden);

    const TableDescription master = readTable(kindsDocument, 0);
    EXPECT_TRUE(master.column(master.fieldIndex("plain")).primary);
    EXPECT_TRUE(master.column(master.fieldIndex("name")).editable);
    EXPECT_FALSE(master.column(master.fieldIndex("nomaster")).hidden);
}

TEST(DescriptionCommon, ListsAndFieldsAreCopied)
{
    TableDescription base;
    // The name passed here must match the top key of the text, as readTable does with "t".
    base.read(parseYaml("base:\n  - id: title\n  - id: comment\n    group: info\n"), "base", {}, {}, 0, {});
    TreeItemConfigField port;
    port.id = "port";
    port.type = "int";
    port.title = "Port";
    port.maximum = 65535.0;
    const QMap<QString, TableDescription> lists{{"base", base}};
    const QMap<QString, TreeItemConfigField> fields{{"port", port}};

    const char* text =
        "t:\n"
        "  - common_list: base\n"
        "  - common_field: port\n"
        "    title: Local port\n"
        "  - common_field: missing\n"
        "    id: dropped\n"
        "  - common_list: nowhere\n"
        "  - id: own\n";
    // The list gives two columns and the port one. The unknown field adds nothing, even though its
    // entry has an id, and neither does the unknown list, so "own" comes fourth and port is at
    // index 2.
    const TableDescription d = readTable(text, 0, {}, lists, fields);
    EXPECT_EQ(d.columnIds(), QStringList({"title", "comment", "port", "own"}));
    const TreeItemConfigField& copied = d.column(2);
    // Keys written beside common_field override the copy; what is not written, such as type and
    // maximum, comes from the registered field.
    EXPECT_EQ(copied.title, "Local port");
    EXPECT_EQ(copied.type, "int");
    EXPECT_TRUE(copied.commonField.isEmpty()) << "the copy carries the registered field's own member";
    EXPECT_DOUBLE_EQ(copied.maximum.toDouble(), 65535.0);
    EXPECT_EQ(d.column(1).group, "info");

    // The copies follow the kind of the table that takes them in. base was read with kind 0, yet
    // its title column is not primary here.
    const TableDescription soft = readTable(text, 4, {}, lists, fields);
    EXPECT_FALSE(soft.column(soft.fieldIndex("title")).primary);
    EXPECT_FALSE(soft.column(soft.fieldIndex("port")).primary);
}

TEST(DescriptionCommon, BoolFromCommonFieldKeepsTwoOptions)
{
    TreeItemConfigField flag;
    // Reading the field already gives it the two bool options. If taking it over added them again,
    // the column would have four.
    flag.read(parseYaml("id: on\ntype: bool\n"), {});
    const TableDescription d = readTable("t:\n  - common_field: on\n", 0, {}, {}, {{"on", flag}});
    EXPECT_EQ(d.column(0).options.options.size(), 2);
}

TEST(DescriptionAlternatives, SelectDefaultsAndHiddenFlags)
{
    const char* text =
        "t:\n"
        "  - id: speed\n"
        "    default: 9600\n"
        "    alt_default:\n"
        "      fast: 115200\n"
        "    alt_is_hidden:\n"
        "      fast: 1\n"
        "      slow: 0\n"
        "  - id: parity\n"
        "    is_hidden: true\n"
        "    alt_is_hidden:\n"
        "      slow: \"false\"\n"
        "      fast: \"true\"\n";
    // An alternative changes just the keys it has an entry for. "fast" sets default 115200 and
    // hides both fields; "slow" has no alt_default, so 9600 stays, and its "false" undoes parity's
    // is_hidden. "other" matches nothing and gives the same result as no alternative.
    struct Case {
        QString alternative;
        QVariant speedDefault;
        bool speedHidden;
        bool parityHidden;
    } cases[] = {
        {"", QVariant("9600"), false, true},
        {"fast", QVariant("115200"), true, true},
        {"slow", QVariant("9600"), false, false},
        {"other", QVariant("9600"), false, true},
    };
    for (const Case& c : cases) {
        const TableDescription d = readTable(text, 0, c.alternative);
        EXPECT_EQ(d.column(0).defaultValue, c.speedDefault) << c.alternative.toStdString();
        EXPECT_EQ(d.column(0).hidden, c.speedHidden) << c.alternative.toStdString();
        EXPECT_EQ(d.column(1).hidden, c.parityHidden) << c.alternative.toStdString();
    }
}

TEST(DescriptionRules, AddressValidationAndSpecialColumns)
{
    const char* text =
        "t:\n"
        "  - id: a\n"
        "    autoincrement: true\n"
        "  - id: b\n"
        "    autoincrement: true\n"
        "  - id: kind\n"
        "    options:\n"
        "      - title: A\n"
        "        type: int\n"
        "  - id: access\n"
        "    isRwmodeCol: true\n"
        "  - id: hiddenauto\n"
        "    autoincrement: true\n"
        "    show_device_params: false\n"
        "t-addresses:\n"
        "  - fields: [ip, port]\n"
        "    condition: [_use, true]\n"
        "    checkParents: true\n"
        "  - fields: [name]\n"
        "    condition: [_use]\n"
        "validation-t:\n"
        "  - level: 2\n"
        "    fields:\n"
        "      - [ip, port]\n"
        "      - [name]\n"
        "ipvalidation-t:\n"
        "  - field_ip: ip\n"
        "    field_port: port\n"
        "    master: true\n"
        "  - field_ip: addr\n";
    // The rules are read from keys beside the table: t-addresses, validation-t and ipvalidation-t.
    const TableDescription d = readTable(text);
    // An invisible field still claims the special column; then it is no column.
    EXPECT_EQ(d.autoincrementColumn, "hiddenauto");
    // a and b ask for autoincrement too, but there is no falling back to them once a later field
    // has claimed it.
    EXPECT_EQ(d.autoincrementColumnIndex(), -1);
    EXPECT_EQ(d.typeColumn, "kind");
    // No key marks this column; an option with a type is enough. With a and b before it, kind is
    // at 2 and access at 3.
    EXPECT_EQ(d.typeColumnIndex(), 2);
    EXPECT_EQ(d.accessColumnIndex(), 3);

    ASSERT_EQ(d.addressRules.size(), 2);
    EXPECT_EQ(d.addressRules.at(0).fields, QStringList({"ip", "port"}));
    EXPECT_EQ(d.addressRules.at(0).condition.column, "_use");
    EXPECT_EQ(d.addressRules.at(0).condition.values, QSet<QString>({"true"}));
    EXPECT_TRUE(d.addressRules.at(0).checkParents);
    // A condition needs a column and at least one value. [_use] names the column alone, so the
    // rule applies without a condition.
    EXPECT_FALSE(d.addressRules.at(1).condition.isSet());
    EXPECT_FALSE(d.addressRules.at(1).checkParents);

    ASSERT_EQ(d.validationRules.size(), 1);
    EXPECT_EQ(d.validationRules.at(0).level, 2);
    // Each inner list stays a group of its own; flattening them would lose which fields belong
    // together.
    EXPECT_EQ(d.validationRules.at(0).fieldGroups, QList<QStringList>({{"ip", "port"}, {"name"}}));
    ASSERT_EQ(d.ipValidationRules.size(), 2);
    EXPECT_TRUE(d.ipValidationRules.at(0).master);
    EXPECT_EQ(d.ipValidationRules.at(0).portField, "port");
    EXPECT_FALSE(d.ipValidationRules.at(1).master);
    // A missing port key leaves the name empty, so callers must test for that before looking the
    // column up.
    EXPECT_TRUE(d.ipValidationRules.at(1).portField.isEmpty());
}

TEST(DescriptionRules, AutoincrementLaterFieldWins)
{
    const TableDescription d = readTable("t:\n  - id: a\n    autoincrement: true\n  - id: b\n    autoincrement: true\n");
    EXPECT_EQ(d.autoincrementColumn, "b");
    EXPECT_EQ(d.autoincrementColumnIndex(), 1);
}

// A missing table, a map where a list belongs, an empty text and a list of plain words all end in
// zero columns rather than an exception.
TEST(DescriptionRead, MissingOrMalformedTablesGiveNoColumns)
{
    EXPECT_EQ(readTable("other:\n  - id: a\n").columnCount(), 0);
    EXPECT_EQ(readTable("t:\n  id: a\n").columnCount(), 0);
    EXPECT_EQ(readTable("").columnCount(), 0);
    EXPECT_EQ(readTable("t: [a, b]\n").columnCount(), 0);
}

// One value and the answer expected from each lookup. An accessMode of -1 stands for none given.
struct OptionCase
{
    const char* name;
    QVariant value;
    QString title;
    QString description;
    QString type;
    int accessMode;
    // The value after clampIndex has changed it in place; scoped is the same for
    // applyAddressScope.
    QVariant clamped;
    QVariant scoped;
};

TEST(OptionLookups, TableOfValues)
{
    FieldOptions options;
    options.read(parseYaml(
        "options:\n"
        "  - title: Coil\n"
        "    type: bool\n"
        "    rw_mode: 1\n"
        "    desc: one bit\n"
        "  - title: Register\n"
        "    type: int\n"
        "    address_scope: 4\n"
        "  - Plain\n"));
    // Positions 0 to 2 exist. Register at 1 has no desc, so its description is empty, and its
    // address scope turns 1 into 4. 7 and -1 are shown as they are but clamp to 0. "x" keeps its
    // own text as title and is neither clamped nor scoped, while description, type and access mode
    // answer as for option 0.
    const OptionCase cases[] = {
        {"first", 0, "Coil", "Coil: one bit", "bool", 1, 0, 0},
        {"second", 1, "Register", "", "int", -1, 1, 4},
        {"third", 2, "Plain", "", "", -1, 2, 2},
        {"beyond", 7, "7", "", "", -1, 0, 7},
        {"negative", -1, "-1", "", "", -1, 0, -1},
        {"text", "x", "x", "Coil: one bit", "bool", 1, "x", "x"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(options.titleForValue(c.value), c.title);
        EXPECT_EQ(options.describe(c.value), c.description);
        EXPECT_EQ(options.typeOf(c.value), c.type);
        EXPECT_EQ(options.accessModeOf(c.value), c.accessMode);
        // Both calls below change their argument, so each gets a fresh copy. With a shared one, 7
        // would already be 0 when the scope is applied.
        QVariant clamped = c.value;
        options.clampIndex(clamped);
        EXPECT_EQ(clamped, c.clamped);
        QVariant scoped = c.value;
        options.applyAddressScope(scoped);
        EXPECT_EQ(scoped, c.scoped);
    }
    EXPECT_EQ(options.valueTitles(), (QMap<int, QString>{{0, "Coil"}, {1, "Register"}, {2, "Plain"}}));
}

TEST(OptionLookups, SelectValueAndMultiselectShowTheValue)
{
    FieldOptions values;
    // This text has no type key, which sets the flag when a whole field is read, so it is set by
    // hand before reading.
    values.selectValue = true;
    values.read(parseYaml("options: [any, linux]\n"));
    EXPECT_EQ(values.titleForValue(QVariant("linux")), "linux");
    EXPECT_EQ(values.typeOf(QVariant("linux")), "linux");
    // 9 is beyond both options, yet it stays: with selectValue the value is no position, so there
    // is nothing to clamp or to scope.
    QVariant v = 9;
    values.clampIndex(v);
    EXPECT_EQ(v, QVariant(9));
    values.applyAddressScope(v);
    EXPECT_EQ(v, QVariant(9));

    FieldOptions multi;
    multi.read(parseYaml("multiselect_type: bits\noptions: [a, b]\n"));
    // With a multiselect_type the value does not pick a single option, so the title is "1" and not
    // "b".
    EXPECT_EQ(multi.titleForValue(1), "1");

    // Without options the value stays as well; clamping to 0 would destroy it.
    FieldOptions none;
    QVariant untouched = 12;
    none.clampIndex(untouched);
    EXPECT_EQ(untouched, QVariant(12));
    EXPECT_EQ(none.titleForValue(3), "3");
}

TEST(ColumnLookups, TitlesGroupsAndIndexes)
{
    TableDescription d = readTable(
        "t:\n"
        "  - id: a\n"
        "    group: \"\"\n"
        "    default: 1\n"
        "  - id: b\n"
        "    group: net\n"
        "    format: hex\n"
        "    typeHint: int16\n"
        "  - id: c\n"
        "    type: checkbox\n"
        "  - id: d\n"
        "    group: main\n"
        "    isPrimary: false\n");
    // An empty group reads "main" already when the field is read; make one
    // empty by hand to see the lookups treat it.
    TreeItemConfigField blank;
    blank.id = "e";
    blank.group = QString();
    // The column goes in as it is, at index 4, without the defaults that reading would fill in.
    d.appendColumn(blank);

    // With true the empty group counts as "main"; with false it is a group of its own and is
    // listed last, where it first occurs.
    EXPECT_EQ(d.groups(true), QStringList({"main", "net"}));
    EXPECT_EQ(d.groups(false), QStringList({"main", "net", ""}));
    // a, c and d read as "main", and the blank column joins them only when empty counts as main: 4
    // against 3.
    EXPECT_EQ(d.columnsOfGroup("main", true).size(), 4);
    EXPECT_EQ(d.columnsOfGroup("main", false).size(), 3);
    EXPECT_EQ(d.columnsOfGroup("net", true).first().id, "b");
    // The result follows the order asked for and skips unknown ids, so it can be shorter than the
    // request and must not be paired with it by position.
    EXPECT_EQ(d.fieldIndexes({"d", "zz", "a"}), QList<int>({3, 0}));
    EXPECT_EQ(d.formattedColumnIds(), QStringList({"b"}));
    EXPECT_EQ(d.columnTypeCodes().at(1), DataTree::typeCode("int16"));
    EXPECT_TRUE(d.isCheckbox(2));
    EXPECT_FALSE(d.isCheckbox(0));
    EXPECT_EQ(d.primaryFlags(), QList<bool>({true, true, true, false, true}));
    EXPECT_EQ(d.defaultValues().first(), QVariant("1"));
    EXPECT_EQ(d.defaultValue("a"), QVariant("1"));
    EXPECT_FALSE(d.defaultValue("zz").isValid());

    // The title falls back to the id, and an entry in titles takes precedence over both. An index
    // out of range gives an empty title, while titleOf returns an unknown id unchanged.
    EXPECT_EQ(d.columnTitle(4), "e");
    d.titles.insert("e", "Extra");
    EXPECT_EQ(d.columnTitle(4), "Extra");
    EXPECT_EQ(d.columnTitle(9), "");
    EXPECT_EQ(d.titleOf("zz"), "zz");
    // An index out of range gives a stand-alone unnamed field instead of failing, so callers can
    // tell it by its flag or its empty id.
    EXPECT_TRUE(d.column(-1).unnamedFlag);
    EXPECT_TRUE(d.column(99).id.isEmpty());
}

TEST(ColumnLookups, CreatingAndInsertingColumns)
{
    TableDescription d = readTable("t:\n  - id: a\n  - id: b\n");
    // With false the lookup just searches. With true it appends the missing column and returns its
    // index, so the order of these three lines matters.
    EXPECT_EQ(d.fieldIndex("x", false), -1);
    EXPECT_EQ(d.fieldIndex("x", true), 2);
    EXPECT_EQ(d.fieldIndex("x", false), 2);
    EXPECT_TRUE(d.column(2).title.isEmpty());
    EXPECT_FALSE(d.titles.contains("x"));

    TreeItemConfigField first;
    first.id = "first";
    d.insertColumn(0, first);
    // Inserting at 0 moves b from 1 to 2, so the lookup by id has to be renewed along with the
    // list.
    EXPECT_EQ(d.columnIds(), QStringList({"first", "a", "b", "x"}));
    EXPECT_EQ(d.fieldIndex("b"), 2);
    // An id that is already there is not inserted again, and the count stays at 4.
    d.insertColumn(1, first);
    EXPECT_EQ(d.columnCount(), 4);

    d.addStandardColumns();
    EXPECT_EQ(d.columnIds(), QStringList({"first", "a", "b", "x", "id", "title", "device", "protocol", "plc"}));
}

TEST(ColumnLookups, SpecialColumnsWithoutIdAreNoColumn)
{
    // A column without id (made by hand) is never the autoincrement, type or
    // access column that a description without them leaves empty.
    TableDescription d = readTable("t:\n  - id: a\n");
    // The empty id equals the empty names of the special columns, so a plain search would answer 0
    // here.
    d.insertColumn(0, TreeItemConfigField());
    ASSERT_EQ(d.columnCount(), 2);
    EXPECT_EQ(d.autoincrementColumnIndex(), -1);
    EXPECT_EQ(d.typeColumnIndex(), -1);
    EXPECT_EQ(d.accessColumnIndex(), -1);
}

TEST(ColumnLookups, RepeatedIdFindsTheLaterColumn)
{
    const TableDescription d = readTable("t:\n  - id: a\n    default: 1\n  - id: a\n    default: 2\n");
    // Both columns are kept. fieldIndex answers the later one, at 1, while defaultValue takes the
    // first, "1".
    EXPECT_EQ(d.columnCount(), 2);
    EXPECT_EQ(d.fieldIndex("a"), 1);
    EXPECT_EQ(d.defaultValue("a"), QVariant("1"));
}

TEST(ColumnLookups, KeyColumnsAndTheGuess)
{
    TableDescription fresh;
    EXPECT_EQ(fresh.keyColumns(), QStringList({"#ID", "name"}));
    fresh.setKeyColumns({"id"});
    EXPECT_EQ(fresh.keyColumns(), QStringList({"id"}));

    // The guess tries id, then name, then an address rule with a single field, then the first
    // column. In the third case [a, b] is passed over for having two fields, and port is taken
    // although it is no column of the table.
    struct Case {
        const char* yaml;
        QString guess;
    } cases[] = {
        {"t:\n  - id: x\n  - id: id\n  - id: name\n", "id"},
        {"t:\n  - id: x\n  - id: name\n", "name"},
        {"t:\n  - id: x\nt-addresses:\n  - fields: [a, b]\n  - fields: [port]\n", "port"},
        {"t:\n  - id: x\n  - id: y\n", "x"},
        {"t: []\n", ""},
    };
    for (const Case& c : cases) {
        TableDescription d = readTable(c.yaml);
        // Clearing the list makes keyColumns fall back to the guess. Without columns that is a
        // list holding one empty text, not an empty list.
        d.setKeyColumns({});
        EXPECT_EQ(d.guessKeyColumn(), c.guess) << c.yaml;
        EXPECT_EQ(d.keyColumns(), QStringList({c.guess})) << c.yaml;
    }
}

TEST(ColumnLookups, SubDescriptionForKindZero)
{
    TableDescription d;
    EXPECT_FALSE(d.hasSubDescriptionForKindZero());
    TableDescription sub;
    // An entry under another kind does not count; the answer turns true once key 0 exists.
    d.tableDescriptions.insert(1, &sub);
    EXPECT_FALSE(d.hasSubDescriptionForKindZero());
    d.tableDescriptions.insert(0, &sub);
    EXPECT_TRUE(d.hasSubDescriptionForKindZero());
}

TEST(NamedFilters, MatchWhatTheyName)
{
    // The list of addresses is separated by blanks, so the comma fails. "p" fails because a hard
    // name needs two characters. The general name allows blanks and brackets but refuses slash,
    // backslash, quote and number sign.
    struct Case {
        QString pattern;
        QString text;
        bool matches;
    } cases[] = {
        {FieldFilters::ipAddress(), "192.168.0.1", true},
        {FieldFilters::ipAddress(), "*", true},
        {FieldFilters::ipAddress(), "256.1.1.1", false},
        {FieldFilters::ipAddresses(), "10.0.0.1 10.0.0.2", true},
        {FieldFilters::ipAddresses(), "*", true},
        {FieldFilters::ipAddresses(), "10.0.0.1,10.0.0.2", false},
        {FieldFilters::hardName(), "pump_1", true},
        {FieldFilters::hardName(), "1pump", false},
        {FieldFilters::hardName(), "p", false},
        {FieldFilters::name(), "Pump 1 (west)", true},
        {FieldFilters::name(), "a/b", false},
        {FieldFilters::name(), "a\\b", false},
        {FieldFilters::name(), "say \"hi\"", false},
        {FieldFilters::name(), "#1", false},
    };
    for (const Case& c : cases) {
        const QRegularExpression& expression = FieldFilters::compiled(c.pattern);
        EXPECT_TRUE(expression.isValid()) << c.pattern.toStdString();
        EXPECT_EQ(expression.match(c.text).hasMatch(), c.matches) << c.text.toStdString();
    }
    // Compiled once: the same pattern gives the same object.
    EXPECT_EQ(&FieldFilters::compiled(FieldFilters::name()), &FieldFilters::compiled(FieldFilters::name()));
}

TEST(ParameterTypes, NamesInOrder)
{
    // Comparing lists checks the order too, so a name added in the middle fails as well as a
    // missing one.
    EXPECT_EQ(parameterTypeNames(),
              QStringList({"bool", "int8", "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64",
                           "float32", "float64", "string"}));
}

TEST(DescriptionOwner, HearsOfNewDescriptions)
{
    // Called from the constructor of TableDescription, so the owner just keeps the pointer and
    // compares it later.
    struct Owner : TableDescriptionOwner {
        TableDescription* seen = nullptr;
        void descriptionCreated(TableDescription* d) override { seen = d; }
    } owner;
    // Declared after the owner and therefore destroyed before it, so the owner outlives the
    // description that was given its address.
    TableDescription d(7, &owner);
    EXPECT_EQ(owner.seen, &d);
    EXPECT_EQ(d.nodeKind, 7);
    EXPECT_EQ(d.childLimit, -1);
    EXPECT_TRUE(d.canInsert);
}

} // namespace
