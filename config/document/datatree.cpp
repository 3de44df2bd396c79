/*
 * Implements a tree node that carries a scalar, a child list and a keyed map side by side, with
 * kind_ telling which of them counts. Accessors that change a node switch its kind but leave the
 * other parts in place. Map entries are sorted by key in entries_, while keyOrder_ separately
 * remembers the order of insertion, so code that adds or drops a key has to update both. Merging,
 * pruning and conversion to and from QVariant descend recursively.
 */
#include "config/document/datatree.h"

#include "config/yaml/documentlimits.h"

#include <QDebug>
#include <QSet>

DataTree::DataTree() = default;

DataTree::DataTree(const QVariant &value)
    : value_(value)
{
}

DataTree::DataTree(const QString &value)
    : value_(value)
{
}

DataTree::DataTree(const char *value)
    : value_(QString::fromUtf8(value))
{
}

DataTree::DataTree(int value)
    : value_(value)
{
}

DataTree::DataTree(bool value)
    : value_(value)
{
}

const DataTree &DataTree::empty()
{
    static const DataTree node;
    return node;
}

DataTree &DataTree::setStringList(const QStringList &list)
{
    children_.clear();
    for (const QString &text : list)
        append(DataTree(text));
    return *this;
}

QList<DataTree> &DataTree::toList()
{
    kind_ = List;
    return children_;
}

// Keys added through the returned map do not reach keyOrder_, so walks that use distinctKeys pass
// over them; operator[] records them.
QMap<QString, DataTree> &DataTree::toMap()
{
    kind_ = Map;
    return entries_;
}

DataTree &DataTree::operator[](const QString &key)
{
    kind_ = Map;
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        keyOrder_.append(key);
        it = entries_.insert(key, DataTree());
    }
    return it.value();
}

DataTree DataTree::value(const QString &key) const
{
    if (kind_ == Map) {
        const auto it = entries_.constFind(key);
        if (it != entries_.constEnd())
            return it.value();
    }
    return empty();
}

bool DataTree::contains(const QString &key) const
{
    return kind_ == Map && entries_.contains(key);
}

// Returns how often the key stood in the key order: 0 for an unknown key, and possibly more than 1
// when a parsed document repeated it. The node becomes a map even if nothing is removed.
int DataTree::remove(const QString &key)
{
    kind_ = Map;
    entries_.remove(key);
    return keyOrder_.removeAll(key);
}

void DataTree::declareLists(const QString &a, const QString &b, const QString &c, const QString &d,
                            const QString &e)
{
    kind_ = Map;
    for (const QString *name : {&a, &b, &c, &d, &e}) {
        if (!name->isEmpty())
            (*this)[*name].setKind(List);
    }
}

void DataTree::declareMaps(const QString &a, const QString &b, const QString &c, const QString &d,
                           const QString &e)
{
    kind_ = Map;
    for (const QString *name : {&a, &b, &c, &d, &e}) {
        if (!name->isEmpty())
            (*this)[*name].setKind(Map);
    }
}

bool DataTree::get(const QString &key, int &out) const
{
    const auto it = entries_.constFind(key);
    if (it == entries_.constEnd())
        return false;
    out = it->value_.toInt();
    return true;
}

bool DataTree::get(const QString &key, QString &out, const QString &defaultValue) const
{
    const auto it = entries_.constFind(key);
    if (it == entries_.constEnd()) {
        if (!defaultValue.isEmpty())
            out = defaultValue;
        return false;
    }
    out = it->value_.toString();
    return true;
}

bool DataTree::get(const QString &key, QVariant &out) const
{
    const auto it = entries_.constFind(key);
    if (it == entries_.constEnd())
        return false;
    out = it->value_;
    return true;
}

bool DataTree::get(const QString &key, bool &out) const
{
    const auto it = entries_.constFind(key);
    if (it == entries_.constEnd())
        return false;
    // For a text, QVariant takes "", "0" and "false" in any letter case as false and any other
    // text as true, so "no" gives true.
    out = it->value_.toBool();
    return true;
}

DataTree &DataTree::operator[](int index)
{
    if (index < 0)
        index = 0;
    while (children_.size() <= index)
        children_.append(DataTree());
    kind_ = List;
    return children_[index];
}

const DataTree &DataTree::at(int index) const
{
    if (index < 0 || index >= children_.size())
        return empty();
    return children_.at(index);
}

void DataTree::append(const DataTree &child)
{
    kind_ = List;
    children_.append(child);
}

// The pointer leads into this list and holds only until the list changes. Entries are compared
// with operator==, so a match must agree in kind as well as in content.
const DataTree *DataTree::findInList(const QString &key, const DataTree &value) const
{
    if (kind_ != List)
        return nullptr;
    for (const DataTree &child : children_) {
        if (child.kind_ != Map)
            continue;
        const auto it = child.entries_.constFind(key);
        if (it != child.entries_.constEnd() && it.value() == value)
            return &child;
    }
    return nullptr;
}

// Kind and type codes stay, so a cleared map is still a map, only empty.
void DataTree::clear()
{
    value_ = QVariant();
    children_.clear();
    entries_.clear();
    keyOrder_.clear();
    keysRepeat_ = false;
}

bool DataTree::isEmpty() const
{
    switch (kind_) {
    case Scalar:
        // Only an invalid QVariant counts as empty; an empty text or a 0 is a value, and
        // removeEmpty keeps it.
        return !value_.isValid();
    case List:
        return children_.isEmpty();
    case Map:
        return entries_.isEmpty();
    default:
        return true;
    }
}

const DataTree &DataTree::entry(const QString &key) const
{
    const auto it = entries_.constFind(key);
    return it == entries_.constEnd() ? empty() : it.value();
}

QStringList DataTree::distinctKeys() const
{
    if (!keysRepeat_)
        return keyOrder_;
    QStringList keys;
    keys.reserve(keyOrder_.size());
    QSet<QString> seen;
    for (const QString &key : keyOrder_) {
        if (!seen.contains(key)) {
            seen.insert(key);
            keys.append(key);
        }
    }
    return keys;
}

void DataTree::removeEmpty()
{
    if (kind_ == List) {
        for (DataTree &child : children_)
            child.removeEmpty();
    } else if (kind_ == Map) {
        // A copy of the order is walked because keyOrder_ shrinks in the loop. Children are pruned
        // before the test, so in {a: {b: {}}} b goes first, which leaves a empty and removes it as
        // well.
        const QStringList order = distinctKeys();
        for (const QString &key : order) {
            const auto it = entries_.find(key);
            if (it == entries_.end())
                continue;
            it->removeEmpty();
            if (it->isEmpty()) {
                entries_.erase(it);
                keyOrder_.removeAll(key);
            }
        }
    }
}

// This node's kind picks the way to merge. {a: 1, b: {x: 1}} merged with {a: 2, b: {y: 2}} gives
// {a: 2, b: {x: 1, y: 2}}; with "b" in replaceKeys, b becomes {y: 2}. A key new to this node
// starts as an empty scalar, whose own merge takes the other node whole.
void DataTree::merge(const DataTree &other, const QStringList &replaceKeys, bool mergeItems, bool truncate)
{
    if (kind_ == Map) {
        for (const QString &key : other.distinctKeys()) {
            const DataTree theirs = other.entries_.value(key);
            if (replaceKeys.contains(key) || (theirs.kind_ != List && theirs.kind_ != Map))
                (*this)[key] = theirs;
            else
                (*this)[key].merge(theirs, replaceKeys, mergeItems, truncate);
        }
    } else if (kind_ == List) {
        // A shared copy: other may be this list, which grows below.
        const QList<DataTree> theirs = other.children_;
        if (truncate) {
            while (children_.size() > theirs.size())
                children_.removeLast();
        }
        // [1, 2, 3] with [9] gives [9, 2, 3] when mergeItems is set, [9] when truncate is set too,
        // and [1, 2, 3, 9] when neither is.
        for (int i = 0; i < theirs.size(); ++i) {
            if (mergeItems && i < children_.size())
                children_[i].merge(theirs.at(i), replaceKeys, mergeItems, truncate);
            else
                children_.append(theirs.at(i));
        }
    } else {
        *this = other;
    }
}

bool DataTree::operator==(const DataTree &other) const
{
    if (kind_ != other.kind_)
        return false;
    // Parts left over from another kind are ignored, and keyOrder_ is not compared, so maps filled
    // in a different order are equal.
    switch (kind_) {
    case List:
        return children_ == other.children_;
    case Map:
        return entries_ == other.entries_;
    case Scalar:
        return value_ == other.value_;
    default:
        return true;
    }
}

bool DataTree::operator!=(const DataTree &other) const
{
    return kind_ != other.kind_ || children_ != other.children_ || entries_ != other.entries_
        || value_ != other.value_;
}

int DataTree::typeCode(const QString &name)
{
    static const QStringList names = {QString(), QStringLiteral("bool"), QStringLiteral("byte"),
                                      QStringLiteral("int16"), QStringLiteral("int"), QStringLiteral("int64"),
                                      QStringLiteral("string"), QStringLiteral("float"), QStringLiteral("double")};
    const int code = names.indexOf(name);
    return code < 0 ? 0 : code;
}

DataTree DataTree::fromVariant(const QVariant &variant)
{
    return fromVariant(variant, 0);
}

DataTree DataTree::fromVariant(const QVariant &variant, int depth)
{
    // Containers nested deeper than the document limit become empty nodes.
    const int type = variant.userType();
    const bool isMap = type == QMetaType::QVariantMap;
    const bool isList = type == QMetaType::QVariantList || type == QMetaType::QStringList;
    // Scalars return before the depth test, so only containers are cut off. With the root at depth
    // 0, a container at depth maxDepth is the first to come back empty.
    if (!isMap && !isList)
        return DataTree(variant);
    DataTree tree;
    if (depth >= DocumentLimits::maxDepth)
        return tree;
    if (isMap) {
        const QVariantMap map = variant.toMap();
        // QVariantMap iterates sorted by key, so keyOrder_ ends up in that order, not in the one
        // the keys were set in.
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            tree.entries_.insert(it.key(), fromVariant(it.value(), depth + 1));
            tree.keyOrder_.append(it.key());
        }
        tree.kind_ = Map;
    } else {
        const QVariantList list = variant.toList();
        for (const QVariant &item : list)
            tree.children_.append(fromVariant(item, depth + 1));
        tree.kind_ = List;
    }
    return tree;
}

QVariant DataTree::toVariant() const
{
    if (kind_ == List) {
        QVariantList list;
        list.reserve(children_.size());
        for (const DataTree &child : children_)
            list.append(child.toVariant());
        return list;
    }
    if (kind_ == Map)
        return toVariantMap();
    return value_;
}

// QVariantMap sorts by key, so the remembered key order is lost on this way out.
QVariantMap DataTree::toVariantMap() const
{
    QVariantMap map;
    if (kind_ != Map)
        return map;
    for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it)
        map.insert(it.key(), it->toVariant());
    return map;
}

QMap<QString, QString> DataTree::toStringMap() const
{
    QMap<QString, QString> map;
    if (kind_ != Map)
        return map;
    for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it)
        map.insert(it.key(), it->value_.toString());
    return map;
}

// A scalar node gives an empty list, not a list of one. Each child gives one text, so the length
// equals the number of children, which TreeItemConfigField::read tests.
QStringList DataTree::toStringList() const
{
    QStringList list;
    if (kind_ != List)
        return list;
    for (const DataTree &child : children_)
        list.append(child.value_.toString());
    return list;
}

QString DataTree::joinMapValues(const QStringList &keys, const QString &separator) const
{
    QStringList parts;
    // A missing key adds an empty text, so the separators keep their count: a, b, c with b missing
    // can give "1,,3".
    for (const QString &key : keys)
        parts.append(entries_.value(key).value_.toString());
    return parts.join(separator);
}

QString DataTree::joinListValues(const QList<int> &indexes, const QString &separator) const
{
    QStringList parts;
    for (int index : indexes)
        parts.append(at(index).value_.toString());
    return parts.join(separator);
}

QDebug operator<<(QDebug debug, const DataTree &tree)
{
    QString text;
    tree.emitText(text, false, 0);
    QDebugStateSaver saver(debug);
    // Passed as a char pointer because QDebug would quote a QString and escape its line breaks;
    // the saver restores the stream's settings on return.
    debug.nospace() << text.toUtf8().constData();
    return debug;
}

QDebug operator<<(QDebug debug, DataTree::Kind kind)
{
    static const char *const names[] = {"scalar ", "list ", "map "};
    QDebugStateSaver saver(debug);
    // A value outside the enum prints nothing instead of indexing past the names.
    if (kind >= DataTree::Scalar && kind <= DataTree::Map)
        debug.nospace() << names[kind];
    return debug;
}
