/*
 * Builds a two-level tree of groups and parameters from a description and a data tree, serves it
 * to views, and checks the values against this node and others. setParams creates the entries and
 * rebuildKeys indexes them by raw pointer, so the lookups, the conditions and the three checks all
 * work on the same objects. An edit through setData or setValue sends dataChanged, which the
 * constructor's connection turns into dependentDataChanged for the node. validate leaves its
 * findings in the entries' used and invalid flags, and data turns those into tooltips and a
 * background colour.
 */
#include "config/params/paramsmodel.h"

#include "config/description/tabledescription.h"
#include "config/document/datatree.h"
#include "config/params/fieldmetatypes.h"
#include "config/model/devicetablerole.h"
#include "config/tree/configurationitem.h"

#include <QBrush>
#include <QColor>
#include <QRegularExpression>
#include <QSet>

namespace {

// An unset address has two readings here: checkAddresses treats it as the wildcard, joinedValue
// counts it as empty.
const QString emptyAddress = QStringLiteral("0.0.0.0");
const QString anyAddress = QStringLiteral("*");
const QString parentPrefix = QStringLiteral("parent.");
const QString crlf = QStringLiteral("\r\n");

// Options are compared by their text, so a number 5 and a string "5" count as the same choice.
QSet<QString> optionTexts(const FieldOptions& options)
{
    QSet<QString> texts;
    for (const SelectOption& o : options.options)
        texts.insert(o.value.toString());
    return texts;
}

void appendTextOption(FieldOptions& options, const QString& text)
{
    SelectOption o;
    o.title = text;
    o.value = text;
    options.options.append(o);
}

} // namespace

ParamsModel::ParamsModel(QObject* parent) : QAbstractItemModel(parent)
{
    // Signal spies and queued connections carry nodes by this name.
    qRegisterMetaType<ConfigurationItem*>("ConfigurationItem*");
    m_headers << tr("parameter") << tr("value");
    // Each dataChanged, whether from setValue, setData or a reset to defaults, also reaches
    // listeners of dependentDataChanged. A reload through setParams sends only the model reset.
    connect(this, &QAbstractItemModel::dataChanged, this, &ParamsModel::someDataChanged);
}

void ParamsModel::someDataChanged()
{
    emit dependentDataChanged(m_node);
}

// Rebuilds every entry from the description. A value comes from the source if it has the key, else
// from the old entry when keepOld is set, else from the field's default. Without a description the
// model ends up empty.
void ParamsModel::setParams(const DataTree& source, bool keepOld, bool grouped)
{
    beginResetModel();
    // This copy shares the old entries and keeps them alive after m_groups is cleared, so their
    // values can still be read below.
    const QList<ParamGroup> old = m_groups;
    m_groups.clear();
    m_important.clear();
    m_byKey.clear();

    DataTree merged;
    const DataTree* lookup = &source;
    // A grouped source holds one map per group. Folding them into a single map lets the loop below
    // look up each key without knowing its group.
    if (grouped) {
        merged.setKind(2);
        for (const QString& name : source.keys())
            merged.merge(source.value(name), QStringList(), true, false);
        lookup = &merged;
    }

    if (m_description) {
        const QStringList names = m_description->groups(false);
        for (int i = 0; i < names.size(); ++i) {
            ParamGroup group;
            group.name = names[i];
            group.title = m_description->titleOf(names[i]);
            // Old values are matched by position, not by key: the third parameter of the second
            // group takes over the value of the old third parameter of the second group.
            const ParamGroup* oldGroup = i < old.size() ? &old[i] : nullptr;
            // Pointers into the description's own columns: the entries refer
            // to their fields for as long as the description lives.
            for (const TreeItemConfigField& field : m_description->columns()) {
                if (field.group != group.name)
                    continue;
                const int j = group.parameters.size();
                ParamEntry e;
                e.field = &field;
                e.key = field.id;
                e.value = field.defaultValue;
                if (lookup->contains(e.key))
                    lookup->get(e.key, e.value);
                else if (keepOld && oldGroup && j < oldGroup->parameters.size())
                    e.value = oldGroup->parameters[j]->value;
                e.title = m_description->titleOf(e.key);
                e.defaultValue = field.defaultValue;
                e.typeHint = field.typeHint;
                // The two positions let indexOfEntry build a model index without searching, so
                // they must match the places in m_groups and in the group's list.
                e.groupIndex = i;
                e.index = j;
                group.parameters.append(QSharedPointer<ParamEntry>::create(e));
            }
            m_groups.append(group);
        }
    }
    // Until this call m_all still points at the previous entries, which only the local copy keeps
    // alive. It has to run before that copy goes out of scope.
    rebuildKeys();
    // Select-value fields start at their first option; done once the keys
    // exist, since the options may come from other parameters.
    for (ParamEntry* e : qAsConst(m_all)) {
        // Only empty values are filled. Where the option list itself begins with an empty text,
        // the value stays empty.
        if (e->field->options.selectValue && e->value.toString().isEmpty()) {
            const FieldOptions options = selectOptions(e->field);
            if (!options.options.isEmpty())
                e->value = options.options.first().value;
        }
    }
    endResetModel();
}

// Derives the flat list, the important list and the key map from m_groups, which owns the entries.
// Run it after any change to the groups, or the raw pointers go stale. If two entries share a key,
// the later one wins in the map, while both stay in m_all.
void ParamsModel::rebuildKeys()
{
    m_all.clear();
    m_byKey.clear();
    m_important.clear();
    for (const ParamGroup& group : qAsConst(m_groups)) {
        for (const QSharedPointer<ParamEntry>& e : group.parameters) {
            m_all.append(e.data());
            if (e->field->important)
                m_important.append(e.data());
            m_byKey.insert(e->key, e.data());
        }
    }
}

// Writes the entries back as a data tree, either one map per group or one flat map. Disabled
// parameters are written too, entries without a key are left out, and a grouped result omits
// groups that have nothing to write.
DataTree ParamsModel::toTree(bool grouped) const
{
    DataTree result;
    result.setKind(2);
    for (const ParamGroup& group : m_groups) {
        DataTree map;
        map.setKind(2);
        for (const QSharedPointer<ParamEntry>& e : group.parameters) {
            if (e->key.isEmpty())
                continue;
            DataTree value(e->value);
            value.setType(e->typeHint);
            map[e->key] = value;
        }
        if (grouped) {
            if (!map.isEmpty())
                result[group.name] = map;
        } else {
            result.merge(map, QStringList(), true, false);
        }
    }
    return result;
}

// A parameter without a condition is enabled. Otherwise the text of the parameter it depends on
// must be among the listed values: with "a" and "b" listed, "c" disables it. A missing parameter
// counts as empty text, so it enables only if the empty text is listed.
bool ParamsModel::isParamEnabled(const ParamEntry& entry) const
{
    if (!entry.field || !entry.field->useCondition.isSet())
        return true;
    const ParamEntry* other = m_byKey.value(entry.field->useCondition.column);
    const QString text = other ? other->value.toString() : QString();
    return entry.field->useCondition.values.contains(text);
}

bool ParamsModel::isEnabled(const QString& key) const
{
    const ParamEntry* e = m_byKey.value(key);
    return e && isParamEnabled(*e);
}

// The value is returned even when the parameter is disabled; callers that care must look at the
// enabled flag. An unknown key gives an invalid QVariant and false.
QVariant ParamsModel::value(const QString& key, bool* enabled) const
{
    const ParamEntry* e = m_byKey.value(key);
    if (enabled)
        *enabled = e && isParamEnabled(*e);
    return e ? e->value : QVariant();
}

// Joins the values with colons to compare several fields as one, so "x" and "5" become "x:5". A
// missing key adds an empty text, clears allEnabled and sets someEmpty.
QString ParamsModel::joinedValue(const QStringList& keys, bool* allEnabled, bool* someEmpty) const
{
    QStringList texts;
    bool all = true;
    bool empty = false;
    for (const QString& key : keys) {
        const ParamEntry* e = m_byKey.value(key);
        if (!e || !isParamEnabled(*e))
            all = false;
        const QString text = e ? e->value.toString() : QString();
        if (text.isEmpty() || text == emptyAddress)
            empty = true;
        texts << text;
    }
    if (allEnabled)
        *allEnabled = all;
    if (someEmpty)
        *someEmpty = empty;
    return texts.join(QLatin1Char(':'));
}

// Unlike setData, this signals even when the value is the same, so a slot on dataChanged that
// calls it unconditionally would recurse. Unknown keys are ignored.
void ParamsModel::setValue(const QString& key, const QVariant& value)
{
    ParamEntry* e = m_byKey.value(key);
    if (!e)
        return;
    e->value = value;
    const QModelIndex i = indexOfEntry(*e, 1);
    emit dataChanged(i, i);
}

QPersistentModelIndex ParamsModel::indexOf(const QString& key) const
{
    const ParamEntry* e = m_byKey.value(key);
    return e ? QPersistentModelIndex(indexOfEntry(*e, 1)) : QPersistentModelIndex();
}

const TreeItemConfigField* ParamsModel::importantField(int position) const
{
    // QList::value gives a null pointer for a position out of range, so callers need not check the
    // position against importantCount first.
    const ParamEntry* e = m_important.value(position);
    return e ? e->field : nullptr;
}

QVariant ParamsModel::importantValue(int position) const
{
    const ParamEntry* e = m_important.value(position);
    return e ? e->value : QVariant();
}

bool ParamsModel::isImportantEnabled(int position) const
{
    const ParamEntry* e = m_important.value(position);
    return e && isParamEnabled(*e);
}

// Finds the choices for a field from one of three places: the ids of the other controllers, a
// comma-separated list held by another parameter, or the field's own fixed options. Validation and
// the cell options role both use it, so what is offered is also what is accepted for a number
// source.
FieldOptions ParamsModel::selectOptions(const TreeItemConfigField* field) const
{
    if (!field)
        return FieldOptions();
    if (field->options.autocomplete == QLatin1String("plcs")) {
        FieldOptions options;
        options.selectValue = true;
        // The empty first entry lets the field stay without a controller.
        appendTextOption(options, QString());
        if (m_node && m_node->baseNode()) {
            const ConfigurationItem* own = m_node->ancestorOfKind(ConfigurationItem::ControllerKind, true);
            // Only direct children of the base node are listed, and the controller this node
            // belongs to is left out.
            for (const ConfigurationItem* c : m_node->baseNode()->children())
                if (c->nodeKind() == ConfigurationItem::ControllerKind && c != own)
                    appendTextOption(options, c->id());
        }
        return options;
    }
    if (field->numberSource.isEmpty())
        return field->options;

    QString key = field->numberSource;
    const ConfigurationItem* node = m_node;
    // Each prefix climbs one node: "parent.parent.x" reads "x" two levels up. At a node without a
    // parent the prefix is still removed but the climb stops, so the loop always ends.
    while (key.startsWith(parentPrefix)) {
        key.remove(0, parentPrefix.size());
        if (node && node->parent())
            node = node->parent();
    }
    // Without a node both pointers are null and therefore equal, which selects this model and
    // avoids calling through a null node.
    const ParamsModel* source = node == m_node ? this : node->paramsModel();
    FieldOptions options;
    options.selectValue = true;
    if (!source)
        return options;
    if (field->numberSourceMayBeEmpty)
        appendTextOption(options, QString());
    // Blank parts are dropped and the rest trimmed, so "a, b,,c" offers a, b and c.
    const QStringList parts = source->value(key).toString().split(QLatin1Char(','));
    for (const QString& part : parts) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            appendTextOption(options, name);
    }
    return options;
}

void ParamsModel::report(const ParamsValidationContext& context, const QString& owner, const QString& key,
                         const QString& message)
{
    // Without a notification list only the message is dropped; the entry's mark and the failed
    // result remain.
    if (context.notifications)
        context.notifications->append(Notification(message).setNode(owner).setParam(key));
}

// Runs the three checks one after another without stopping at a failure, so one run reports all it
// finds. The registries in the context are extended as well as read: nodes validated with the same
// ones are checked against those before them, and the later node gets the report.
bool ParamsModel::validate(const ParamsValidationContext& context)
{
    const QString owner = (m_node ? m_node->idPath(0) : QString()) + QStringLiteral("%params");
    // A caller without registries still gets the checks within this node.
    QMap<QString, AddressRegistry> localRegistries;
    ParamsValidationContext ctx = context;
    if (!ctx.registries)
        ctx.registries = &localRegistries;

    bool ok = true;
    checkAddresses(ctx, owner, ok);
    checkUniqueness(ctx, owner, ok);
    checkFormatsAndChannels(ctx, owner, ok);
    return ok;
}

// Enters each address and port pair of this node in the registry of its scope and reports a pair
// that is already held. The used marks are cleared before a rule can be skipped, so a disabled
// field does not keep an old mark.
void ParamsModel::checkAddresses(const ParamsValidationContext& context, const QString& owner, bool& ok)
{
    if (!m_description)
        return;
    for (const IpValidationRule& rule : m_description->ipValidationRules) {
        // A rule whose address field has no entry claims its port on every address.
        QString address = anyAddress;
        int port = 0;
        bool skip = false;
        ParamEntry* addressEntry = m_byKey.value(rule.addressField);
        ParamEntry* portEntry = m_byKey.value(rule.portField);
        if (addressEntry) {
            addressEntry->used = false;
            if (!isParamEnabled(*addressEntry))
                skip = true;
            else
                address = addressEntry->value.toString();
        }
        if (address == emptyAddress)
            address = anyAddress;
        if (portEntry) {
            portEntry->used = false;
            if (!isParamEnabled(*portEntry))
                skip = true;
            else
                port = portEntry->value.toInt();
        }
        // Port 0 means there is nothing to claim, whether the entry is missing or its text is no
        // number. A master rule needs a specific address, while a non-master rule may claim the
        // wildcard.
        if (skip || port == 0 || (address == anyAddress && rule.master))
            continue;
        // The subscript creates an empty registry the first time a scope is seen.
        AddressRegistry& registry = (*context.registries)[context.scope];
        const AddressRegistry::Hit hit = registry.check(address, port, rule.master);
        if (hit.taken) {
            // The target cannot be null: without an address entry, a port other than 0 can only
            // have come from the port entry.
            ParamEntry* target = addressEntry ? addressEntry : portEntry;
            target->used = true;
            report(context, owner, target->key, tr("Value already used in %1").arg(hit.owner));
            ok = false;
        }
        // The pair is entered even after a clash. If A, B and C claim the same specific pair in
        // turn, B is told of A and C is told of B.
        registry.enter(address, port, rule.master, owner);
    }
}

// Compares joined field values with those of peer nodes and with the other field groups of this
// node. A rule applies only if all its fields exist here and are enabled.
void ParamsModel::checkUniqueness(const ParamsValidationContext& context, const QString& owner, bool& ok)
{
    if (!m_description)
        return;
    for (const ValidationRule& rule : m_description->validationRules) {
        bool complete = true;
        QList<ParamEntry*> collected;
        for (const QStringList& keys : rule.fieldGroups) {
            for (const QString& key : keys) {
                ParamEntry* e = m_byKey.value(key);
                if (!e)
                    complete = false;
                else
                    collected.append(e);
            }
        }
        for (ParamEntry* e : qAsConst(collected)) {
            e->used = false;
            if (!isParamEnabled(*e))
                complete = false;
        }
        if (!complete || !m_node)
            continue;
        const ConfigurationItem* top = m_node->ancestor(rule.level);
        if (!top)
            continue;
        QList<ConfigurationItem*> peers;
        ConfigurationItem::collectAtDepth(top->children(), peers, rule.level);

        QSet<QString> seen;
        for (const ConfigurationItem* peer : qAsConst(peers)) {
            // This node is left out, since its own values would otherwise clash with themselves.
            if (peer == m_node || !peer->paramsModel())
                continue;
            for (const QStringList& keys : rule.fieldGroups) {
                if (keys.isEmpty())
                    continue;
                bool allEnabled = false;
                const QString joined = peer->paramsModel()->joinedValue(keys, &allEnabled);
                // A peer's group with a disabled or missing field reserves nothing.
                if (allEnabled)
                    seen.insert(joined);
            }
        }
        for (const QStringList& keys : rule.fieldGroups) {
            if (keys.isEmpty())
                continue;
            bool allEnabled = false;
            bool someEmpty = false;
            const QString joined = joinedValue(keys, &allEnabled, &someEmpty);
            if (!allEnabled)
                continue;
            // The entry exists, because a rule with a missing key was skipped above.
            ParamEntry* first = m_byKey.value(keys.first());
            // An optional first field allows several nodes to leave the group unset without
            // clashing.
            if (first->field->optional && someEmpty)
                continue;
            if (seen.contains(joined)) {
                first->used = true;
                report(context, owner, first->key, tr("Value already used"));
                ok = false;
            }
            // Adding this node's own values makes its groups clash with each other: if two groups
            // both join to "x:5", the second is reported.
            seen.insert(joined);
        }
    }
}

// Checks each enabled value against its choices or pattern, and in the same pass checks the port
// of a link to another controller. The second part depends on entry order: the channel and sender
// must come before the receiver, and the receiver before the port, because each step uses what
// earlier entries left in the local variables.
void ParamsModel::checkFormatsAndChannels(const ParamsValidationContext& context, const QString& owner,
                                          bool& ok)
{
    int channel = 0;
    QString sender;
    QString receiver;
    QString receiverAddress;
    for (ParamEntry* e : qAsConst(m_all)) {
        // Cleared before the enabled test, so a parameter that has been disabled since the last
        // run loses its mark.
        e->invalid = false;
        if (!isParamEnabled(*e))
            continue;
        const TreeItemConfigField& field = *e->field;
        const QString text = e->value.toString();
        bool invalid = false;
        // A value must be in the fixed list, then in the list from the number source; the pattern
        // is tried only when neither has failed. Empty text passes the pattern but not a list that
        // lacks an empty entry.
        if (!field.options.options.isEmpty() && field.options.selectValue
            && !optionTexts(field.options).contains(text))
            invalid = true;
        else if (!field.numberSource.isEmpty() && !optionTexts(selectOptions(&field)).contains(text))
            invalid = true;
        else if (!field.nameFilter.isEmpty() && !text.isEmpty()) {
            // Anchoring makes the filter cover the whole text: "[0-9]+" accepts "12" but not
            // "12a".
            const QRegularExpression pattern(QRegularExpression::anchoredPattern(field.nameFilter));
            invalid = !pattern.match(text).hasMatch();
        }
        if (invalid) {
            e->invalid = true;
            report(context, owner, e->key, tr("Value has invalid format"));
            ok = false;
        }

        if (e->key == QLatin1String("channel_net")) {
            channel = e->value.toInt();
        } else if (e->key == QLatin1String("plc_sender")) {
            sender = text;
        } else if (e->key == QLatin1String("plc_reciever")) {
            receiver = text;
            // An unknown controller or a channel outside its address list yields an empty address,
            // which turns off the port check below.
            receiverAddress = context.controllerAddresses.value(receiver.toLower()).value(channel);
            // A link to itself is shown, not counted as a failure.
            e->used = !receiver.isEmpty() && receiver == sender;
        } else if (e->key == QLatin1String("port") && !receiverAddress.isEmpty()) {
            e->used = false;
            const int port = e->value.toInt();
            // The port is claimed in the receiver's registry, not in this node's scope, so links
            // from different nodes to one receiver can clash there.
            AddressRegistry& registry = (*context.registries)[receiver];
            const AddressRegistry::Hit hit = registry.check(receiverAddress, port, false);
            if (hit.taken) {
                e->used = true;
                report(context, owner, e->key, tr("Value already used in %1").arg(hit.owner));
                ok = false;
            }
            registry.enter(receiverAddress, port, false, owner);
        }
    }
}

// Item model. A group's index carries 0 as its id, a parameter's the
// number of its group plus one: the level and the group come from the
// index itself, never from addresses into the lists.

ParamEntry* ParamsModel::entryOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.internalId() == 0)
        return nullptr;
    const int g = int(index.internalId() - 1);
    if (g >= m_groups.size() || index.row() >= m_groups.at(g).parameters.size())
        return nullptr;
    return m_groups.at(g).parameters.at(index.row()).data();
}

// The pointer leads into m_groups and holds only until that list changes.
const ParamGroup* ParamsModel::groupOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.internalId() != 0 || index.row() >= m_groups.size())
        return nullptr;
    return &m_groups.at(index.row());
}

QModelIndex ParamsModel::indexOfEntry(const ParamEntry& entry, int column) const
{
    // The added one keeps id 0 free for groups: a parameter of the first group carries id 1.
    return createIndex(entry.index, column, quintptr(entry.groupIndex) + 1);
}

QModelIndex ParamsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column > 1)
        return QModelIndex();
    if (!parent.isValid()) {
        if (row >= m_groups.size())
            return QModelIndex();
        return createIndex(row, column, quintptr(0));
    }
    // Only column 0 of a group has children, in line with rowCount.
    if (parent.column() != 0)
        return QModelIndex();
    const ParamGroup* group = groupOf(parent);
    if (!group || row >= group->parameters.size())
        return QModelIndex();
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex ParamsModel::parent(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == 0)
        return QModelIndex();
    // The id alone gives the group's row, so id 3 leads to row 2. The parent is in column 0, where
    // index accepts children.
    return createIndex(int(index.internalId() - 1), 0, quintptr(0));
}

int ParamsModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_groups.size();
    if (parent.column() != 0)
        return 0;
    const ParamGroup* group = groupOf(parent);
    return group ? group->parameters.size() : 0;
}

int ParamsModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant ParamsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers[section];
    return QVariant();
}

// Only the value column is editable. A disabled parameter stays selectable but loses the enabled
// flag, which keeps views from editing it.
Qt::ItemFlags ParamsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const ParamEntry* e = entryOf(index);
    if (!e)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsSelectable;
    if (index.column() == 1)
        f |= Qt::ItemIsEditable;
    if (isParamEnabled(*e))
        f |= Qt::ItemIsEnabled;
    return f;
}

QVariant ParamsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const ParamEntry* e = entryOf(index);
    // Groups answer only with their title in the first column; other requests get an invalid
    // QVariant.
    if (!e) {
        const ParamGroup* group = groupOf(index);
        if (group && index.column() == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            return group->title;
        return QVariant();
    }
    const TreeItemConfigField& field = *e->field;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == 0)
            return e->title;
        // A script is shown as its first line followed by " ...", even if it has just that one
        // line. Editors still get the whole text through the edit role.
        if (field.format == QLatin1String("st_script") && role == Qt::DisplayRole) {
            const QString line = e->value.toString().split(QLatin1Char('\n')).first().trimmed();
            return line.isEmpty() ? line : line + QStringLiteral(" ...");
        }
        {
            const QString title = field.options.titleForValue(e->value);
            if (role == Qt::DisplayRole)
                return field.displayValue(field.format, title);
            return title;
        }
    case Qt::ToolTipRole:
        // A value that is both used and malformed shows only the first message.
        if (e->used)
            return tr("Value already used.");
        if (e->invalid)
            return tr("Value has invalid format.");
        return QVariant();
    case Qt::BackgroundRole:
        if (e->used || e->invalid)
            return QBrush(QColor(255, 220, 220));
        return QVariant();
    case DeviceTableRole::fieldDescription:
        return QVariant::fromValue(field);
    case DeviceTableRole::cellOptions:
        return QVariant::fromValue(selectOptions(&field));
    case DeviceTableRole::paramHelpText: {
        // The help text falls back to the field's title, and the description of the current choice
        // follows on a line of its own.
        QString text = field.description.isEmpty() ? field.title : field.description;
        const QString described = field.options.describe(e->value);
        if (!described.isEmpty())
            text += (text.isEmpty() ? QString() : crlf) + described;
        return text;
    }
    case DeviceTableRole::expressionContext:
        return QVariant::fromValue(m_node);
    case DeviceTableRole::paramHidden:
        return field.hidden;
    default:
        return QVariant();
    }
}

bool ParamsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The reset ignores the index and affects every parameter with a key; entries without one keep
    // their value.
    if (role == DeviceTableRole::resetAllParams) {
        for (ParamEntry* e : qAsConst(m_all))
            if (!e->key.isEmpty())
                e->value = e->defaultValue;
        if (!m_groups.isEmpty())
            emit dataChanged(this->index(0, 0), this->index(m_groups.size() - 1, 1));
        return true;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != DeviceTableRole::clearCell)
        return false;
    ParamEntry* e = entryOf(index);
    if (!e || index.column() != 1)
        return false;
    // Clearing a cell restores the default rather than emptying the value. The used and invalid
    // marks are left as they are until validate runs again.
    const QVariant newValue = role == DeviceTableRole::clearCell ? e->defaultValue : value;
    const bool changed = e->value != newValue;
    e->value = newValue;
    if (changed)
        emit dataChanged(index, index);
    // An unchanged value is still a success; it just sends no signal.
    return true;
}
