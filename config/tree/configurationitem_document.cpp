// ConfigurationItem: the node document, read and written.

#include "config/tree/configurationitem.h"

#include "config/description/tabledescription.h"
#include "config/document/datatree.h"
#include "config/model/devicetablemodel.h"
#include "config/params/paramsmodel.h"
#include "config/script/scriptholder.h"
#include "config/table/devicetable.h"
#include "config/table/tablekind.h"
#include "core/qt/profilescope.h"

namespace {
const QString childrenKey = QStringLiteral("children");
const QString paramsKey = QStringLiteral("params");
const QString configKey = QStringLiteral("_config");
const QString enabledKey = QStringLiteral("enabled");
const QString scriptKey = QStringLiteral("script");
const QString customScriptKey = QStringLiteral("device_custom_script");
const QString deviceScriptKey = QStringLiteral("device_script");

// Node kinds whose documents carry their enabled switch.
bool exportsEnabled(int kind)
{
    return kind == ConfigurationItem::ControllerKind || kind == ConfigurationItem::InterfaceKind
        || kind == ConfigurationItem::DeviceKind || kind == ConfigurationItem::VariableDeviceKind;
}
} // namespace

// Builds a small document of id and title and sends it through the normal import, so a new node
// gets its parameters, tables and script holder the same way as a loaded one. The protocol is set
// separately once that import is done.
void ConfigurationItem::init(const QString& id, const QString& title, const QString& protocol)
{
    DataTree document;
    document[QStringLiteral("id")] = DataTree(id);
    document[QStringLiteral("title")] = DataTree(title);
    importFromVariant(document);
    setValue(QStringLiteral("protocol"), protocol);
}

// The order of steps matters: makeTables labels each new table with the node's title, so
// importValues has to run first. A key that is absent leaves the present state alone; without
// "enabled", for example, the switch stays as it was.
void ConfigurationItem::importFromVariant(const DataTree& document)
{
    const ProfileScope profile(QStringLiteral("importFromVariant"));
    m_initialised = true;
    prepareParams(document);
    importValues(document, false);
    makeTables(document);
    if (document.contains(enabledKey))
        m_enabled = document.value(enabledKey).scalar().toBool();
    if (m_description && !m_description->hasScript && m_scriptHolder) {
        // A node given a description without script (a retyped node) must
        // not keep showing and exporting the old type's script.
        delete m_scriptHolder;
        // The null check further down decides whether a script is loaded, so a stale pointer here
        // would send the load into a deleted holder.
        m_scriptHolder = nullptr;
    }
    // Made only when none exists, so importing again keeps the holder and does not apply the type
    // and settings a second time.
    if (m_description && m_description->hasScript && !m_scriptHolder) {
        m_scriptHolder = new ScriptHolder(this);
        m_scriptHolder->setType(QStringLiteral("st"));
        m_scriptHolder->setSettings(m_description->scriptSettings);
    }
    if (!m_scriptHolder)
        return;
    // Each load replaces the holder's document: the last present one wins.
    if (document.contains(scriptKey))
        m_scriptHolder->load(document.value(scriptKey));
    const DataTree paramsScript = document.value(paramsKey).value(scriptKey);
    // The custom text is a bare value, so it is wrapped with a type into a document of its own for
    // load().
    if (paramsScript.contains(customScriptKey)) {
        DataTree custom;
        custom[QStringLiteral("text")] = paramsScript.value(customScriptKey);
        custom[QStringLiteral("type")] = DataTree(QStringLiteral("st"));
        m_scriptHolder->load(custom);
    }
    if (paramsScript.contains(deviceScriptKey))
        m_scriptHolder->loadDeviceScript(paramsScript.value(deviceScriptKey).scalar().toString());
}

// Writes column values first and the fixed sections after them, so a column whose id equals a
// later key such as "enabled" is overwritten by that section. The three flags pass unchanged to
// all descendants.
DataTree ConfigurationItem::exportToTree(bool withInheritedColumns, bool withoutChildren, bool withKind) const
{
    DataTree document;
    // The base node has no description until the host describes it.
    if (!m_description)
        return document;
    // The two lengths may differ, so the shorter one limits the loop: with 5 columns and 3 values,
    // columns 0 to 2 are written.
    const int fieldCount = qMin(m_description->columnCount(), m_values.size());
    for (int i = 0; i < fieldCount; ++i)
        document[m_description->column(i).id] = DataTree(m_values[i]);
    if (!m_children.isEmpty() && !withoutChildren) {
        DataTree& children = document[childrenKey];
        for (const ConfigurationItem* c : m_children)
            children.append(c->exportToTree(withInheritedColumns, withoutChildren, withKind));
    }
    if (m_paramsModel) {
        // An empty parameter map is dropped, so the document gets no empty "params" entry.
        const DataTree params = m_paramsModel->toTree(true);
        if (params.kind() == DataTree::Map && params.mapSize() > 0)
            document[paramsKey] = params;
    }
    for (auto it = m_tableModels.constBegin(); it != m_tableModels.constEnd(); ++it) {
        // The parameter tables show child nodes, which are already written under "children".
        if (it.key() < 0 || it.key() > lastRowTableKind)
            continue;
        const DataTree data = it.value()->exportData(withInheritedColumns, false);
        // A later kind of a shared name replaces the earlier one's data.
        if (data.kind() == DataTree::Map)
            document[kindNames().value(it.key())] = data;
    }
    if (withKind)
        document[configKey] = DataTree(nodeKind());
    // A device (4) writes its switch, a protocol (2) does not; importing a protocol's document
    // therefore leaves the switch untouched.
    if (exportsEnabled(nodeKind()))
        document[enabledKey] = DataTree(m_enabled);
    if (m_scriptHolder)
        document[scriptKey] = m_scriptHolder->toTree();
    return document;
}
