/*
 * Implements a node of the configuration tree, which owns its children, table models, parameters,
 * script holder and named objects, and holds field values laid out by a description. A node joins
 * a parent through insertChild, which hands it the tree's base node and model, gives a fresh node
 * its defaults and renames its tables, because table ids are built from the id path. Insertions
 * and removals in m_children sit between beginChildRows and endChildRows, using spans worked out
 * before the list changes. The tree model may be null while a node stands alone, so it is checked
 * before each use. Template links are kept on both sides, as m_templateItem on one node and
 * m_dependents on the other, and must change together.
 */
#include "config/tree/configurationitem.h"

#include "config/description/tabledescription.h"
#include "config/document/datatree.h"
#include "config/model/devicetablemodel.h"
#include "config/params/paramsmodel.h"
#include "config/script/scriptholder.h"
#include "config/table/devicetable.h"
#include "config/table/tablekind.h"
#include "config/tree/commontreemodel.h"
#include "core/qt/profilescope.h"

#include <QObject>
#include <QRegExp>
#include <QTextStream>

#include <limits>

namespace {
const QString idField = QStringLiteral("id");
const QString titleField = QStringLiteral("title");
const QString crlf = QStringLiteral("\r\n");
} // namespace

// Takes over the parent's base node and model but does not list the node among the parent's
// children; that is left to insertChild. A node without a parent is its own base node.
ConfigurationItem::ConfigurationItem(ConfigurationItem* parent)
    : m_parent(parent),
      m_baseNode(parent ? parent->m_baseNode : this),
      m_model(parent ? parent->m_model : nullptr)
{
}

ConfigurationItem::~ConfigurationItem()
{
    // A node deleted directly must not stay listed under its parent.
    detach();
    deleteChildren();
    delete m_paramsModel;
    m_paramsModel = nullptr;
    qDeleteAll(m_namedObjects);
    m_namedObjects.clear();
    delete m_scriptHolder;
    m_scriptHolder = nullptr;
    deleteTables();
    // Unlinking the dependents changes m_dependents through setTemplateItem.
    const QSet<ConfigurationItem*> dependents = m_dependents;
    for (ConfigurationItem* d : dependents)
        d->setTemplateItem(nullptr);
    // The template holds a plain pointer to this node and would call it from its own destructor,
    // so the entry must go now.
    if (m_templateItem)
        m_templateItem->m_dependents.remove(this);
}

// Structure.

ConfigurationItem* ConfigurationItem::createChild()
{
    return new ConfigurationItem(this);
}

// Returns false and changes nothing for a null item, one already listed here, or this node or one
// of its ancestors. A position outside the list means the end. The child limit is not checked
// here; canAddChild answers that beforehand.
bool ConfigurationItem::insertChild(ConfigurationItem* item, int position, bool initialise)
{
    if (!item || m_children.contains(item))
        return false;
    // A node never goes under itself or its own subtree: the tree would
    // become a loop that no walk or destruction could end.
    for (const ConfigurationItem* node = this; node; node = node->m_parent)
        if (node == item)
            return false;
    if (position < 0 || position > m_children.size())
        position = m_children.size();
    // A node moved here from another parent leaves that parent first, so it
    // is never listed twice.
    if (item->m_parent && item->m_parent != this)
        item->detach();
    // The parent must be set before initialise runs, since the new id is numbered from the
    // siblings found through m_parent.
    item->m_parent = this;
    item->adoptContext(m_baseNode, m_model);
    while (item->m_values.size() < m_values.size())
        item->m_values.append(QVariant());
    // A node that already holds its values (loaded, or moved from another
    // place) keeps them: only a fresh node gets defaults and a new id.
    if (initialise && !item->m_initialised)
        item->initialise();
    const QVector<RowSpan> spans = childRowSpans(position, {item});
    beginChildRows(spans, true);
    m_children.insert(position, item);
    endChildRows(spans, true);
    // Table ids carry the id path, which the new place changes.
    item->renameTables();
    return true;
}

void ConfigurationItem::adoptContext(ConfigurationItem* baseNode, CommonTreeModel* model)
{
    // A subtree moved in from elsewhere serves the tree it now belongs to.
    // Its table and parameter models reach the tree through m_model at the
    // time of each change, so nothing of the old tree is kept.
    const bool joined = model && model != m_model;
    m_baseNode = baseNode;
    m_model = model;
    if (joined && m_model) {
        // The new tree learns of the table models made before it knew the node.
        const QMap<int, DeviceTableModel*> models = m_tableModels;
        // The loop runs over a copy, so a change to m_tableModels during the call cannot disturb
        // it.
        for (auto it = models.constBegin(); it != models.constEnd(); ++it)
            if (it.key() <= lastRowTableKind)
                m_model->tableModelCreated(this, it.value());
    }
    for (ConfigurationItem* c : qAsConst(m_children))
        c->adoptContext(baseNode, model);
}

// All or nothing: with three children, position 2 and count 2 is refused because 4 exceeds 3,
// while a count of 0 succeeds. Without deleteThem the removed nodes live on and the caller has to
// take care of them.
bool ConfigurationItem::removeChildren(int position, int count, bool deleteThem)
{
    if (position < 0 || count < 0 || position + count > m_children.size())
        return false;
    const ProfileScope profile(QStringLiteral("ConfigurationItem::removeChildren"));
    const QList<ConfigurationItem*> removed = m_children.mid(position, count);
    const QVector<RowSpan> spans = childRowSpans(position, removed);
    beginChildRows(spans, false);
    m_children.erase(m_children.begin() + position, m_children.begin() + position + count);
    endChildRows(spans, false);
    for (ConfigurationItem* item : removed) {
        item->m_parent = nullptr; // it may outlive this node; it must not reach back
        if (deleteThem)
            delete item;
    }
    return true;
}

void ConfigurationItem::moveChild(int from, int to)
{
    if (from < 0 || from >= m_children.size())
        return;
    // The target is the index the child has after the move, clamped to the list: with four
    // children a target of 9 becomes 3. The check above guarantees a non-empty list, so the upper
    // bound is never negative.
    to = qBound(0, to, m_children.size() - 1);
    m_children.move(from, to);
    resetChildRows();
}

void ConfigurationItem::deleteChildren()
{
    // Taken out first: a child's destructor must not find itself listed.
    const QList<ConfigurationItem*> children = m_children;
    const QVector<RowSpan> spans = childRowSpans(0, children);
    beginChildRows(spans, false);
    m_children.clear();
    endChildRows(spans, false);
    for (ConfigurationItem* c : children) {
        // With no parent set, the detach call in the child's destructor returns at once.
        c->m_parent = nullptr;
        delete c;
    }
}

void ConfigurationItem::detach()
{
    if (!m_parent)
        return;
    const int position = m_parent->m_children.indexOf(this);
    // A node made by createChild but never inserted has a parent that does not list it; then only
    // the link is cut.
    if (position >= 0) {
        const QVector<RowSpan> spans = m_parent->childRowSpans(position, {this});
        beginChildRows(spans, false);
        m_parent->m_children.removeAt(position);
        endChildRows(spans, false);
    }
    m_parent = nullptr;
}

// A node without a parent, or one its parent does not list, also gives 0, so 0 alone does not
// prove that it is the first child.
int ConfigurationItem::row() const
{
    return m_parent ? qMax(0, m_parent->m_children.indexOf(const_cast<ConfigurationItem*>(this))) : 0;
}

// Zero levels gives the node itself, and going past the root gives null.
ConfigurationItem* ConfigurationItem::ancestor(int levels) const
{
    const ConfigurationItem* node = this;
    for (int i = 0; i < levels && node; ++i)
        node = node->m_parent;
    return const_cast<ConfigurationItem*>(node);
}

ConfigurationItem* ConfigurationItem::ancestorOfKind(int kind, bool includeSelf) const
{
    const ConfigurationItem* node = includeSelf ? this : m_parent;
    for (; node; node = node->m_parent)
        if (node->nodeKind() == kind)
            return const_cast<ConfigurationItem*>(node);
    return nullptr;
}

ConfigurationItem* ConfigurationItem::childById(const QString& id) const
{
    for (ConfigurationItem* c : m_children)
        if (c->id() == id)
            return c;
    return nullptr;
}

ConfigurationItem* ConfigurationItem::findByPath(const QString& path, const QString& separator)
{
    // Anything from the percent sign on names a table and is dropped. For "root/plc/dev%x" with
    // "/" as separator, called on the root, the search looks for "plc" among its children and then
    // "dev" below that.
    const QStringList parts = path.section(QLatin1Char('%'), 0, 0).split(separator);
    ConfigurationItem* node = this;
    // The first part names this node and is not compared.
    for (int i = 1; i < parts.size() && node; ++i)
        node = node->childById(parts[i]);
    return node;
}

void ConfigurationItem::collectDescendants(const QList<ConfigurationItem*>& list, QList<ConfigurationItem*>& out,
                                           int kind)
{
    // Adds a parent before its children. Kind 0 takes every node, and the walk also goes on below
    // nodes that do not match, so a match at any depth is found.
    for (ConfigurationItem* node : list) {
        if (kind == 0 || node->nodeKind() == kind)
            out.append(node);
        collectDescendants(node->m_children, out, kind);
    }
}

void ConfigurationItem::collectAtDepth(const QList<ConfigurationItem*>& list, QList<ConfigurationItem*>& out,
                                       int depth)
{
    if (depth < 1)
        return;
    // Depth 1 is the given list itself and depth 2 the children of its nodes.
    if (depth == 1) {
        out.append(list);
        return;
    }
    for (ConfigurationItem* node : list)
        collectAtDepth(node->m_children, out, depth - 1);
}

void ConfigurationItem::collectValues(QStringList& out, int kind, const QString& fieldName) const
{
    if (m_description && nodeKind() == kind) {
        const int column = m_description->fieldIndex(fieldName);
        if (column >= 0 && column < m_values.size())
            out.append(m_values[column].toString());
    }
    for (const ConfigurationItem* c : m_children)
        c->collectValues(out, kind, fieldName);
}

// Values and naming.

void ConfigurationItem::setDescription(TableDescription* description)
{
    m_description = description;
    if (description) {
        // These columns are cached, so when the fields of a description change it has to be set
        // again, as importValues does.
        m_idColumn = description->fieldIndex(idField);
        m_titleColumn = description->fieldIndex(titleField);
    }
}

int ConfigurationItem::nodeKind() const
{
    // Without a description the kind is 0, so code that has matched a device kind may use
    // m_description unchecked.
    return m_description ? m_description->nodeKind : 0;
}

QVariant ConfigurationItem::value(int column) const
{
    return column >= 0 && column < m_values.size() ? m_values[column] : QVariant();
}

QVariant ConfigurationItem::value(const QString& fieldName) const
{
    if (!m_description)
        return QVariant();
    return value(m_description->fieldIndex(fieldName));
}

bool ConfigurationItem::setValue(int column, const QVariant& value)
{
    if (column < 0 || column >= m_values.size())
        return false;
    // The value is stored before the renaming, which reads the id and title back. A new id changes
    // the table ids of the whole subtree.
    m_values[column] = value;
    if (m_description) {
        const QString& field = m_description->column(column).id;
        if (field == idField || field == titleField)
            renameTables();
    }
    return true;
}

// Unlike the overload by column, this one returns true when there is no description or no such
// field, so true does not prove that something was stored. A short value list grows to reach the
// column.
bool ConfigurationItem::setValue(const QString& fieldName, const QVariant& value)
{
    if (!m_description)
        return true;
    const int column = m_description->fieldIndex(fieldName);
    if (column < 0)
        return true;
    while (m_values.size() <= column)
        m_values.append(QVariant());
    return setValue(column, value);
}

void ConfigurationItem::importValues(const DataTree& map, bool createFields)
{
    if (!m_description)
        return;
    for (const QString& key : map.keys()) {
        // Keys that start with an underscore are not fields and are passed over.
        if (key.startsWith(QLatin1Char('_')))
            continue;
        // With createFields an unknown key asks the description for a new field. That changes the
        // description itself, and so reaches other nodes that use it.
        const int column = createFields ? m_description->fieldIndex(key, true) : m_description->fieldIndex(key);
        if (column < 0)
            continue;
        while (m_values.size() <= column)
            m_values.append(QVariant());
        QVariant scalar;
        map.get(key, scalar);
        setValue(column, scalar);
    }
    // Created fields may have moved the id and title columns into existence.
    if (createFields)
        setDescription(m_description);
}

QString ConfigurationItem::id() const
{
    return value(m_idColumn).toString();
}

QString ConfigurationItem::title() const
{
    return value(m_titleColumn).toString();
}

// Joins the ids from the root down to this node, or from just below the nearest ancestor of
// stopKind. For device "d" in controller "plc" under "root", stopKind 0 gives "root/plc/d" and
// ControllerKind gives "d".
QString ConfigurationItem::idPath(int stopKind) const
{
    if (m_parent && (stopKind == 0 || m_parent->nodeKind() != stopKind))
        return m_parent->idPath(stopKind) + QLatin1Char('/') + id();
    return id();
}

QString ConfigurationItem::tableName(int tableKind) const
{
    // This is the form findTable takes apart again: the id path, a percent sign and the name of
    // the table kind.
    return idPath(0) + QLatin1Char('%') + kindNames().value(tableKind);
}

void ConfigurationItem::initialise()
{
    if (!m_description)
        return;
    // From here on insertChild leaves the values alone, so moving the node later does not reset
    // them.
    m_initialised = true;
    m_values = m_description->defaultValues().toVector();
    QString idTemplate = m_description->idTemplate;
    QString titleTemplate = m_description->titleTemplate;
    QString newId = idTemplate;
    QString newTitle = titleTemplate;
    // A template without a percent sign is used as it stands, with no check against the siblings.
    if (m_parent && !idTemplate.isEmpty() && idTemplate.contains(QLatin1Char('%'))) {
        QStringList ids;
        QStringList titles;
        for (const ConfigurationItem* c : qAsConst(m_parent->m_children)) {
            if (c != this && c->nodeKind() == nodeKind()) {
                // Only siblings of the same kind count, with column 0 taken as the id and column 1
                // as the title.
                ids << c->value(0).toString();
                titles << c->value(1).toString();
            }
        }
        // Sibling ids come from loaded documents: their numbers are counted
        // in 64 bits, and one too large to count on from starts again at 1.
        qint64 number = 0;
        QRegExp numbered(QStringLiteral("(\\D+)(\\d+)"), Qt::CaseSensitive, QRegExp::RegExp2);
        // The last sibling sets the pattern: "pump07" gives the text "pump" and the number 7, so
        // the next try is "pump8". An id such as "a1b2" does not match as a whole, and the
        // description's template is then counted from 1.
        if (!ids.isEmpty() && numbered.exactMatch(ids.last())) {
            bool parsed = false;
            number = numbered.cap(2).toLongLong(&parsed);
            if (!parsed || number > std::numeric_limits<qint64>::max() / 2)
                number = 0;
            idTemplate = numbered.cap(1) + QStringLiteral("%1");
        }
        // Only the text comes from the sibling's title. The number is the one found for the id, so
        // both carry the same one.
        if (!titles.isEmpty() && numbered.exactMatch(titles.last()))
            titleTemplate = numbered.cap(1) + QStringLiteral("%1");
        const QString placeholder = QStringLiteral("%1");
        // Counts up until the id is free. If the last sibling is "pump2" but "pump3" exists as
        // well, 3 is tried and found taken, and the result is "pump4".
        do {
            ++number;
            // Without the placeholder each round would give the same id, and if that were taken
            // the loop could not end.
            if (!idTemplate.contains(placeholder)) {
                newId = idTemplate;
                newTitle = titleTemplate;
                break;
            }
            newId = QString(idTemplate).replace(placeholder, QString::number(number));
            newTitle = titleTemplate.contains(placeholder)
                ? QString(titleTemplate).replace(placeholder, QString::number(number))
                : titleTemplate;
        } while (ids.contains(newId));
    }
    setValue(idField, newId);
    setValue(titleField, newTitle);
    prepareParams(DataTree());
    makeTables(DataTree());
}

// Copies the values and shares the description pointer. Children, tables and parameters stay as
// they are, and tables are not renamed.
void ConfigurationItem::copyValuesFrom(const ConfigurationItem& other)
{
    m_values = other.m_values;
    setDescription(other.m_description);
}

bool ConfigurationItem::isEditable(int column) const
{
    if (!m_description)
        return false;
    // A setting for the single column wins over the description's general one.
    return m_description->columnEditable.value(column, m_description->editable);
}

bool ConfigurationItem::canAddChild() const
{
    if (!m_description)
        return true;
    // A limit of -1 means no limit.
    return m_description->childLimit == -1 || m_children.size() < m_description->childLimit;
}

// Flags, errors and refresh.

void ConfigurationItem::scheduleRefresh() const
{
    if (m_model)
        m_model->scheduleRefresh();
}

void ConfigurationItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // Nodes below a controller do not look at its flag, because isEnabled stops there, so
    // switching a controller leaves their tables unchanged.
    if (nodeKind() != ControllerKind)
        refreshTables();
    if (enabled)
        scheduleRefresh();
}

bool ConfigurationItem::isEnabled(bool stopAtController) const
{
    if (stopAtController && nodeKind() == ControllerKind)
        return true;
    // Parents are asked with stopAtController set. A device is therefore enabled when it and the
    // nodes between it and its controller are, whatever the controller's own flag says; only a
    // direct call with false reads that flag.
    return m_enabled && (!m_parent || m_parent->isEnabled(true));
}

void ConfigurationItem::setModified(bool modified)
{
    const bool changed = m_modified != modified;
    m_modified = modified;
    if (changed)
        scheduleRefresh();
}

void ConfigurationItem::clearModified()
{
    setModified(false);
    for (ConfigurationItem* c : qAsConst(m_children))
        c->clearModified();
}

QString ConfigurationItem::errorText() const
{
    return m_errors.join(crlf);
}

void ConfigurationItem::setErrors(const QStringList& errors)
{
    // Validation sets the errors on each pass, so the comparison keeps an unchanged node from
    // scheduling a refresh.
    const bool changed = m_errors != errors;
    m_errors = errors;
    if (changed)
        scheduleRefresh();
}

void ConfigurationItem::resetTypesRefreshed(bool recursive)
{
    m_typesRefreshed = false;
    if (recursive)
        for (ConfigurationItem* c : qAsConst(m_children))
            c->resetTypesRefreshed(true);
}

void ConfigurationItem::refreshTables()
{
    for (ConfigurationItem* c : qAsConst(m_children))
        c->refreshTables();
    const bool state = isEnabled(false);
    const QString titleText = value(titleField).toString();
    for (auto it = m_tableModels.constBegin(); it != m_tableModels.constEnd(); ++it) {
        // Only kinds from 0 to lastRowTableKind take part in row announcements and renaming;
        // models of other kinds are left alone.
        if (it.key() < 0 || it.key() > lastRowTableKind)
            continue;
        it.value()->table().announceRows(state);
        it.value()->table().setIdAndTitle(tableName(it.key()), titleText);
    }
}

void ConfigurationItem::renameTables()
{
    const QString titleText = value(titleField).toString();
    for (auto it = m_tableModels.constBegin(); it != m_tableModels.constEnd(); ++it)
        if (it.key() >= 0 && it.key() <= lastRowTableKind)
            it.value()->table().setIdAndTitle(tableName(it.key()), titleText);
    // The descendants' table ids start with this node's id path.
    for (ConfigurationItem* c : qAsConst(m_children))
        c->renameTables();
}

QString ConfigurationItem::dump(int depth) const
{
    QString text;
    QTextStream out(&text);
    out << QString(QStringLiteral("  ")).repeated(depth) << '-'
        << QString::number(reinterpret_cast<quintptr>(this), 16) << " id:" << id() << ", config:"
        << (m_description ? m_description->name : QString()) << '\n';
    // The children's dumps are appended to the string directly, so the stream's own output must be
    // in it first.
    out.flush();
    for (const ConfigurationItem* c : m_children)
        text += c->dump(depth + 1);
    return text;
}

// Tables.

DeviceTable* ConfigurationItem::table(int tableKind, bool fromTemplate) const
{
    DeviceTableModel* model = tableModel(tableKind, fromTemplate);
    return model ? &model->table() : nullptr;
}

QMap<int, DeviceTable*> ConfigurationItem::tables() const
{
    QMap<int, DeviceTable*> result;
    for (auto it = m_tableModels.constBegin(); it != m_tableModels.constEnd(); ++it)
        result.insert(it.key(), &it.value()->table());
    return result;
}

void ConfigurationItem::setTableModel(int tableKind, DeviceTableModel* model)
{
    DeviceTableModel* old = m_tableModels.value(tableKind);
    // Setting the same model again must stop here, or the delete at the end would destroy the
    // model just stored.
    if (old == model)
        return;
    if (model) {
        m_tableModels.insert(tableKind, model);
        if (model->ownerItem() != this)
            model->setOwnerItem(this);
        if (tableKind >= 0 && tableKind <= lastRowTableKind)
            model->table().setIdAndTitle(tableName(tableKind), title());
    } else {
        m_tableModels.remove(tableKind);
    }
    // The node owns its models. The old one goes last, when the map no longer refers to it.
    delete old;
}

DeviceTable* ConfigurationItem::findTable(const QString& reference, int* kind)
{
    if (kind)
        *kind = -1;
    const QStringList parts = reference.split(QLatin1Char('%'));
    ConfigurationItem* node = findByPath(parts.first(), QStringLiteral("/"));
    if (!node)
        return nullptr;
    // A reference without a percent sign means the table of kind 0. An unknown kind name gives
    // null, and kind then stays -1.
    const QString kindName = parts.size() > 1 ? parts[1] : kindNames().value(0);
    // The lowest kind of a shared name: the map iterates kinds in order.
    const int tableKind = kindNames().key(kindName, -1);
    DeviceTable* found = tableKind < 0 ? nullptr : node->table(tableKind, true);
    if (found && kind)
        *kind = tableKind;
    return found;
}

DeviceTable* ConfigurationItem::findDeviceTable(const QString& reference)
{
    return findTable(reference, nullptr);
}

void ConfigurationItem::clearTables(bool drop)
{
    for (auto it = m_tableModels.constBegin(); it != m_tableModels.constEnd(); ++it)
        if (it.key() >= 0 && it.key() <= lastRowTableKind)
            it.value()->table().clear();
    // Without drop the emptied models stay in place; with it the models of all kinds are deleted,
    // including those the loop passed over.
    if (drop)
        deleteTables();
}

void ConfigurationItem::deleteTables()
{
    // Taken out first: a model's destruction must not find itself listed.
    const QMap<int, DeviceTableModel*> models = m_tableModels;
    m_tableModels.clear();
    qDeleteAll(models);
}

QStringList ConfigurationItem::columnTexts(const QSet<int>& tableKinds, const QString& column, int filter) const
{
    QStringList texts;
    // A set has no fixed order, so the texts of one table stay together but the order of the
    // tables may vary.
    for (int kind : tableKinds)
        if (const DeviceTable* t = table(kind, false))
            texts += t->columnValues(column, filter);
    return texts;
}

QMap<QString, QString> ConfigurationItem::typesByColumnText(const QSet<int>& tableKinds, const QString& column,
                                                            int filter) const
{
    QMap<QString, QString> types;
    for (int kind : tableKinds) {
        const DeviceTable* t = table(kind, false);
        if (!t || t->columnIndex(column) < 0)
            continue;
        for (int row = 0; row < t->rowCount(); ++row)
            if (t->rowPassesFilter(row, filter))
                types.insert(t->rowAt(row)->valueVariant(column).toString(), t->rowAt(row)->resolvedType());
    }
    return types;
}

bool ConfigurationItem::hasVariableTables() const
{
    switch (nodeKind()) {
    case VariableDeviceKind:
        return true;
    case SoftControllerKind:
        // A soft controller has no answer of its own and gives that of the node it sits under.
        return m_parent && m_parent->hasVariableTables();
    case DeviceKind:
        return m_description->tableKinds.contains(0) || m_description->tableKinds.contains(3);
    default:
        return false;
    }
}

bool ConfigurationItem::hasSlaveTables() const
{
    switch (nodeKind()) {
    case SoftControllerKind:
        return m_parent && m_parent->hasSlaveTables();
    case DeviceKind:
        return m_description->tableKinds.contains(1);
    default:
        return false;
    }
}

// Parameters, script and named objects.

void ConfigurationItem::prepareParams(const DataTree& document)
{
    if (!m_description)
        return;
    if (!m_description->parameterDescription) {
        // A node given a description without parameters (a retyped node)
        // must not keep showing and exporting the old type's parameters.
        delete m_paramsModel;
        m_paramsModel = nullptr;
        return;
    }
    if (m_paramsModel && m_paramsModel->description() != m_description->parameterDescription) {
        // A retyped node shows the new type's parameters; the values of keys
        // both types share come back from the document below.
        m_paramsModel->setDescription(m_description->parameterDescription);
    }
    if (!m_paramsModel) {
        m_paramsModel = new ParamsModel();
        m_paramsModel->setNode(this);
        m_paramsModel->setDescription(m_description->parameterDescription);
        // Looked up at each change: the node may join a tree, or move to
        // another one, after its parameters were made.
        QObject::connect(m_paramsModel, qOverload<ConfigurationItem*>(&ParamsModel::dependentDataChanged),
                         m_paramsModel, [this](ConfigurationItem* item) {
                             // The connection ends with m_paramsModel, which this node deletes in
                             // its destructor, so the captured pointer is valid whenever this
                             // runs.
                             if (m_model)
                                 m_model->dependentDataChanged(item);
                         });
    }
    m_paramsModel->setParams(document.value(QStringLiteral("params")), false, true);
}

void ConfigurationItem::copyParamsFromTemplate(bool alsoParent)
{
    if (!m_templateItem || !m_templateItem->m_paramsModel || !m_paramsModel)
        return;
    // Does nothing unless both this node and its template have parameters. The same tree of values
    // is then given to the parent if alsoParent is set and it has parameters too.
    const DataTree flat = m_templateItem->m_paramsModel->toTree(false);
    m_paramsModel->setParams(flat, true, false);
    if (alsoParent && m_parent && m_parent->m_paramsModel)
        m_parent->m_paramsModel->setParams(flat, true, false);
}

ScriptHolder* ConfigurationItem::effectiveScriptHolder() const
{
    // The template's script takes precedence; the node's own is used only when there is no
    // template or the template has none.
    if (m_templateItem && m_templateItem->m_scriptHolder)
        return m_templateItem->m_scriptHolder;
    return m_scriptHolder;
}

void ConfigurationItem::scriptChanged(bool documentChanged)
{
    if (documentChanged)
        setModified(true);
    if (m_model)
        m_model->nodeScriptChanged(id());
    // The script-binding table follows the script's globals.
    if (DeviceTableModel* binding = m_tableModels.value(7))
        if (m_scriptHolder)
            binding->syncRows(m_scriptHolder->globalVariables(), QStringLiteral("name"));
}

QObject* ConfigurationItem::namedObject(const QString& name)
{
    // An object is made on the first request for its name and returned from the map after that.
    // The node owns it and deletes it in its destructor.
    auto it = m_namedObjects.constFind(name);
    if (it != m_namedObjects.constEnd())
        return it.value();
    QObject* object = m_model ? m_model->makeNamedObject(name, this) : nullptr;
    m_namedObjects.insert(name, object);
    return object;
}

// Template links.

void ConfigurationItem::setTemplateItem(ConfigurationItem* item)
{
    if (item == this)
        return;
    // Another template can bring other types, so the node no longer counts as refreshed.
    if (m_typesRefreshed && item != m_templateItem)
        m_typesRefreshed = false;
    // Leaving the old template's dependents keeps both sides in step, so a
    // template's destruction never reaches a node that moved on.
    if (m_templateItem && m_templateItem != item)
        m_templateItem->m_dependents.remove(this);
    // Setting the same template twice is harmless, since the dependents are a set. A null item
    // just removes the link, which is how a dying template frees its dependents.
    if (item)
        item->m_dependents.insert(this);
    m_templateItem = item;
}
