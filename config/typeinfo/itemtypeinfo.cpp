/*
 * Turns the tables of a configuration node into trees that describe the variables and classes
 * declared there. Class rows are gathered from the outermost variable device around the node and
 * from the global node into one class tree, with the script host's types merged in on request. The
 * linear form expands that tree into leaf paths such as "/pts[1]/x". It is cached for the process
 * by the class tree's text, so an edit needs no invalidation: it simply leads to another key. A
 * missing node or table gives a smaller tree, not an error.
 */
#include "config/typeinfo/itemtypeinfo.h"

#include "config/description/parametertypes.h"
#include "config/model/devicetablemodel.h"
#include "config/params/paramsmodel.h"
#include "config/script/scriptenvironment.h"
#include "config/tree/commontreemodel.h"
#include "config/tree/configurationitem.h"
#include "core/qt/profilescope.h"

#include <QHash>

namespace {

const QString useColumn = QStringLiteral("_use");
const QString nameColumn = QStringLiteral("name");
const QString typesKey = QStringLiteral("type");
const QString fieldsKey = QStringLiteral("fields");
const QString globalId = QStringLiteral("global");

// Table kinds that declare variables, in the order they are read.
constexpr int variableTableKinds[] = {2, 0, 3};
constexpr int softTableKind = 3;
constexpr int messageTableKind = 5;
constexpr int typesTableKind = 8;
constexpr int packagesTableKind = 9;
// A node kind, compared with nodeKind(), while packagesTableKind goes to table(). The equal
// numbers belong to two different numberings.
constexpr int channelNodeKind = 9;

DataTree emptyMap()
{
    DataTree map;
    map.setKind(DataTree::Map);
    return map;
}

QString text(const DeviceTableRow& row, const QString& column)
{
    return row.valueVariant(column).toString();
}

// A row counts unless its table has a "_use" column that says no.
bool rowUsed(const DeviceTable& table, const DeviceTableRow& row)
{
    return table.columnIndex(useColumn) < 0 || row.valueVariant(useColumn).toBool();
}

bool isParameterType(const QString& name)
{
    return parameterTypeNames().contains(name);
}

// A simple type asked for as a structured tag.
QString tagType(const QString& type, bool useStruct)
{
    // Only names in parameterTypeNames() get the prefix: if "float64" is one of them it becomes
    // "TTag_float64", while a name outside that list passes through unchanged.
    return useStruct && isParameterType(type) ? QStringLiteral("TTag_") + type : type;
}

DataTree intList(const QList<int>& values)
{
    DataTree list;
    list.setKind(DataTree::List);
    for (int v : values)
        list.append(DataTree(v));
    return list;
}

// Flattened class trees by the text of the class tree they came from. The
// configuration tree is edited on the GUI thread only; so is this.
QHash<QString, DataTree>& linearCache()
{
    // Created on the first call and kept until the process ends. There is no lock, which is why
    // the thread rule above matters.
    static QHash<QString, DataTree> cache;
    return cache;
}

} // namespace

// Writes the names of several tables into one map, so when two tables declare the same name the
// one read later wins: a typed row of kind 3 replaces one of kind 0 or 2.
DataTree ItemTypeInfo::collectVariables(int rowLimit, const DeviceTableModel* model, bool defaultType) const
{
    DataTree result = emptyMap();
    if (!m_node)
        return result;
    // The row limit applies only to the table behind `model`, recognised by its address. With
    // rowLimit 2, rows 0 and 1 of that table count; a null model switches the limit off.
    const DeviceTable* edited = model ? &model->table() : nullptr;
    for (int kind : variableTableKinds) {
        const DeviceTable* table = m_node->table(kind);
        if (!table)
            continue;
        const bool hasUse = table->columnIndex(useColumn) >= 0;
        const QList<DeviceTableRowPtr>& rows = table->rows();
        for (int i = 0; i < rows.size(); ++i) {
            const DeviceTableRow& row = *rows[i];
            if (hasUse && !row.valueVariant(useColumn).toBool())
                continue;
            if (table == edited && i >= rowLimit)
                continue;
            QString type = row.typeOf(QString());
            if (defaultType && type.isEmpty())
                type = QStringLiteral("float64");
            if (!type.isEmpty())
                result[text(row, nameColumn)] = DataTree(type);
        }
    }
    return result;
}

// Unlike collectVariables, this does not look at the "_use" column, and a row without any type
// still gets an entry, with an empty type. Of several rows with one name the last remains.
DataTree ItemTypeInfo::softVariables() const
{
    DataTree result = emptyMap();
    const DeviceTable* table = m_node ? m_node->table(softTableKind) : nullptr;
    if (!table)
        return result;
    const bool hasSelector = table->columnIndex(QStringLiteral("type_selector")) >= 0;
    for (const DeviceTableRowPtr& row : table->rows()) {
        QString type = row->resolvedType();
        if (type.isEmpty() && hasSelector)
            type = text(*row, QStringLiteral("type_selector"));
        const QString name = text(*row, nameColumn);
        // This has to come after the fallback above, so that a type taken from the selector can
        // become a structured tag too.
        type = tagType(type, row->valueVariant(QStringLiteral("use_struct")).toBool());
        DataTree entry;
        entry[QStringLiteral("id")] = DataTree(name);
        entry[typesKey] = DataTree(type);
        entry[QStringLiteral("rowIds")] = row->typeInfoValues(QString());
        result[name] = entry;
    }
    return result;
}

// Each used row becomes a variable of a class named after its context type. A context type "Pump"
// gives the class "TMessage_Pump" with a field "context" of type "Pump"; the first row to need
// that class adds it, and one already present is kept.
DataTree ItemTypeInfo::messageVariables(DataTree& classes) const
{
    DataTree result = emptyMap();
    const DeviceTable* table = m_node ? m_node->table(messageTableKind) : nullptr;
    if (!table)
        return result;
    for (const DeviceTableRowPtr& row : table->rows()) {
        if (!rowUsed(*table, *row))
            continue;
        const QString name = text(*row, nameColumn);
        QString context = text(*row, QStringLiteral("context_type"));
        if (context.isEmpty())
            context = QStringLiteral("UNDEFINED");
        const QString type = QStringLiteral("TMessage_") + context;
        if (!classes.contains(type)) {
            DataTree messageClass;
            messageClass[QStringLiteral("parent")] = DataTree(QStringLiteral("TMessage"));
            messageClass[fieldsKey][QStringLiteral("context")] = DataTree(context);
            classes[type] = messageClass;
        }
        DataTree entry;
        entry[typesKey] = DataTree(type);
        entry[QStringLiteral("context_type")] = DataTree(context);
        entry[QStringLiteral("rowIds")] = intList(row->typeInfoInts(QString()));
        entry[QStringLiteral("size")] = row->value(QStringLiteral("size"));
        result[name] = entry;
    }
    return result;
}

// Reads a flat row list as nested data: a row with a class name opens a class, and the following
// rows without one are its fields. Entries are added to what `classes` already holds, so a class
// met again keeps its fields, takes the new comment and has fields of the same name replaced.
void ItemTypeInfo::getTableClassesList2(DataTree& classes, bool useStruct) const
{
    ProfileScope scope(QStringLiteral("getTableClassesList2"));
    const DeviceTable* table = m_node ? m_node->table(typesTableKind) : nullptr;
    if (!table)
        return;
    QString current; // the open class; field rows before the first class are ignored
    for (const DeviceTableRowPtr& row : table->rows()) {
        const QString name = text(*row, QStringLiteral("class_name")).trimmed();
        const QString comment = text(*row, QStringLiteral("comment"));
        const bool asStruct = useStruct && row->valueVariant(QStringLiteral("use_struct")).toBool();
        if (!name.isEmpty()) {
            current = name;
            DataTree& cls = classes[current];
            cls[QStringLiteral("comment")] = DataTree(comment);
            // A class without field rows still has its (empty) field map.
            if (!cls.contains(fieldsKey))
                cls[fieldsKey].setKind(DataTree::Map);
            // The rest of a class row is not read, so a field name entered on it declares no
            // field.
            continue;
        }
        if (current.isEmpty())
            continue;
        const QString field = text(*row, QStringLiteral("field_name"));
        if (field.isEmpty())
            continue;
        DataTree entry;
        entry[typesKey] = DataTree(tagType(text(*row, QStringLiteral("field_type")), asStruct));
        entry[QStringLiteral("size")] = row->value(QStringLiteral("array_size"));
        entry[QStringLiteral("comment")] = DataTree(comment);
        classes[current][fieldsKey][field] = entry;
    }
}

DataTree ItemTypeInfo::collectClasses(bool useStruct, bool withHost) const
{
    DataTree classes = emptyMap();
    if (!m_node)
        return classes;
    ConfigurationItem* scriptNode = m_node;
    // Climbs while the direct parent is a variable device, which ends at the outermost one of an
    // unbroken chain. If the node is neither inside such a chain nor a variable device itself, the
    // check below skips its tables.
    while (scriptNode->parent() && scriptNode->parent()->nodeKind() == ConfigurationItem::VariableDeviceKind)
        scriptNode = scriptNode->parent();
    if (scriptNode->nodeKind() == ConfigurationItem::VariableDeviceKind)
        ItemTypeInfo(scriptNode).getTableClassesList2(classes, useStruct);
    // The global node is read second, so for a class declared in both places its comment and
    // same-named fields replace the device's, while the device's other fields stay.
    if (ConfigurationItem* top = m_node->baseNode()) {
        if (ConfigurationItem* global = top->childById(globalId))
            ItemTypeInfo(global).getTableClassesList2(classes, useStruct);
    }
    if (withHost) {
        const CommonTreeModel* tree = m_node->model();
        if (ScriptEnvironment* environment = tree ? tree->scriptEnvironment() : nullptr)
            classes.merge(environment->hostTypes(), QStringList(), false, false);
    }
    return classes;
}

// Builds each class from the finished leaf maps of classes that come earlier in keys(). With P
// holding x and y and listed before L, whose field pts is a P of size 2, L gets /pts[0]/x,
// /pts[0]/y, /pts[1]/x and /pts[1]/y. Were P listed after L, L would hold just /pts[0] and
// /pts[1], both of type P. Since only finished classes expand, recursive declarations cannot loop.
DataTree ItemTypeInfo::linearTree(const DataTree& classes)
{
    DataTree result = emptyMap();
    for (const QString& className : classes.keys()) {
        DataTree leaves = emptyMap();
        int leafCount = 0;
        const DataTree fields = classes.value(className).value(fieldsKey);
        for (const QString& field : fields.keys()) {
            const DataTree desc = fields.value(field);
            const QString type = desc.value(typesKey).scalar().toString();
            QStringList suffixes;
            const int size = desc.value(QStringLiteral("size")).scalar().toInt();
            if (size > 0) {
                // Bounds the suffix list itself: a size of one million in a class without leaves
                // so far yields 65536 suffixes. Nested classes are checked again below, as one
                // suffix can stand for many leaves.
                for (int i = 0; i < size && leafCount + suffixes.size() < MaxLeavesPerClass; ++i)
                    suffixes << QStringLiteral("[%1]").arg(i);
            } else {
                suffixes << QString();
            }
            // Only a class flattened earlier expands; a later one (or the
            // class itself) stays a single leaf named by its class.
            const bool nested = type != className && result.contains(type);
            const DataTree inner = nested ? result.value(type) : DataTree();
            for (const QString& suffix : qAsConst(suffixes)) {
                const QString prefix = QLatin1Char('/') + field + suffix;
                if (!nested) {
                    if (leafCount++ < MaxLeavesPerClass)
                        leaves[prefix] = DataTree(type);
                    continue;
                }
                for (const QString& leaf : inner.keys()) {
                    // The break ends only this suffix; the remaining ones stop at their first
                    // leaf, since the count is already past the limit.
                    if (leafCount++ >= MaxLeavesPerClass)
                        break;
                    leaves[prefix + leaf] = inner.value(leaf);
                }
            }
        }
        result[className] = leaves;
    }
    return result;
}

// The class tree is rebuilt on each call because its text is the cache key; a hit saves only the
// flattening. useStruct needs no place in the key: where it matters it changes field types and
// with them the text.
DataTree ItemTypeInfo::getTableClassesTreeLinear(bool useStruct) const
{
    const DataTree types = collectClasses(useStruct, true);
    QString key;
    types.emitText(key, false, 0);
    QHash<QString, DataTree>& cache = linearCache();
    const auto hit = cache.constFind(key);
    if (hit != cache.constEnd())
        return hit.value();
    ProfileScope scope(QStringLiteral("getTableClassesTreeLinear body"));
    const DataTree result = linearTree(types);
    cache.insert(key, result);
    return result;
}

// Builds three levels of classes for the channels that name this node's controller as an end. For
// channel ch1 with package p1, the container gets a field ch1 of class __typeChannel_ch1, which
// gets a field p1 of class __typeChannel_ch1_p1, whose single field "_" has the row's selected
// type.
DataTree ItemTypeInfo::channelTypes(const QString& container) const
{
    DataTree result = emptyMap();
    DataTree containerFields = emptyMap();
    ConfigurationItem* top = m_node ? m_node->baseNode() : nullptr;
    ConfigurationItem* global = top ? top->childById(globalId) : nullptr;
    ConfigurationItem* controller =
        m_node ? m_node->ancestorOfKind(ConfigurationItem::ControllerKind, true) : nullptr;
    if (global && controller) {
        const QString controllerId = controller->id();
        for (ConfigurationItem* channel : global->children()) {
            if (channel->nodeKind() != channelNodeKind)
                continue;
            const ParamsModel* params = channel->paramsModel();
            if (!params)
                continue;
            auto param = [params](const char* key) { return params->value(QString::fromLatin1(key)).toString(); };
            // Without a reserve the reserve ends count as empty.
            const bool reserve = params->value(QStringLiteral("reserv_type")).toInt() != 0;
            const QStringList ends{param("plc_sender"), param("plc_reciever"),
                                   reserve ? param("plc_sender_r") : QString(),
                                   reserve ? param("plc_reciever_r") : QString()};
            if (!ends.contains(controllerId))
                continue;
            const QString c = channel->id();
            const QString channelClass = QStringLiteral("__typeChannel_") + c;
            DataTree channelFields = emptyMap();
            if (const DeviceTable* packages = channel->table(packagesTableKind, false)) {
                for (const DeviceTableRowPtr& row : packages->rows()) {
                    const QString name = text(*row, nameColumn);
                    const QString packageClass = channelClass + QLatin1Char('_') + name;
                    DataTree cls;
                    cls[fieldsKey][QStringLiteral("_")] = DataTree(text(*row, QStringLiteral("type_selector")));
                    cls[QStringLiteral("parent")] = DataTree(QStringLiteral("TPackage"));
                    result[packageClass] = cls;
                    channelFields[name] = DataTree(packageClass);
                }
            }
            result[channelClass][fieldsKey] = channelFields;
            containerFields[c] = DataTree(channelClass);
        }
    }
    // Written also when no channel matches, so the container class exists in the result with an
    // empty field map.
    result[container][fieldsKey] = containerFields;
    return result;
}
