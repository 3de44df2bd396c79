/*
 * Hands out lasting numbers to names, in two independent series for tags and messages, and keeps
 * them in a document. A known name gets its old number back and a new one takes the next in the
 * series. Since the series are separate, a tag and a message may have the same number.
 */
#include "config/tree/uniquenumberregistry.h"

#include "config/document/datatree.h"

#include <limits>

namespace {
const QString tagListKey = QStringLiteral("tagList");
const QString tagNextKey = QStringLiteral("uniqueAutoIncrementTag");
const QString messageListKey = QStringLiteral("messageList");
const QString messageNextKey = QStringLiteral("uniqueAutoIncrementMessage");
const QString idKey = QStringLiteral("id");
const QString uniqueKey = QStringLiteral("unique");
} // namespace

int UniqueNumberRegistry::Series::number(const QString& name)
{
    const auto it = numbers.constFind(name);
    if (it != numbers.constEnd())
        return it.value();
    // A document may carry any next number; past the largest one the series
    // is used up rather than wrapping onto numbers already handed out.
    if (name.isEmpty() || next == std::numeric_limits<int>::max())
        return -1;
    // With next at 5, a new name gets 5 and the following one 6.
    const int n = next++;
    numbers.insert(name, n);
    return n;
}

// Drops names no longer in use, then numbers the new ones. The counter does not go back: with a=3,
// b=4 and next 5, syncing to b and c removes a and gives c 5, not 3. The set has no fixed order,
// so which of several new names comes first is open.
void UniqueNumberRegistry::Series::sync(const QSet<QString>& names)
{
    for (auto it = numbers.begin(); it != numbers.end();) {
        if (names.contains(it.key()))
            ++it;
        else
            it = numbers.erase(it);
    }
    for (const QString& name : names)
        number(name);
}

// Replaces the whole series; names held before the read are forgotten.
void UniqueNumberRegistry::Series::read(const DataTree& document, const QString& listKey,
                                        const QString& nextKey)
{
    next = 0;
    document.get(nextKey, next);
    numbers.clear();
    const QList<DataTree> entries = document.value(listKey).list();
    for (const DataTree& entry : entries) {
        QString name;
        int n = 0;
        entry.get(idKey, name, QString());
        entry.get(uniqueKey, n);
        numbers.insert(name, n);
    }
}

void UniqueNumberRegistry::Series::write(DataTree& document, const QString& listKey,
                                         const QString& nextKey) const
{
    DataTree& list = document[listKey];
    // A document written twice must not carry the first write's entries.
    list.toList().clear();
    for (auto it = numbers.constBegin(); it != numbers.constEnd(); ++it) {
        DataTree entry;
        entry[idKey] = DataTree(it.key());
        entry[uniqueKey] = DataTree(it.value());
        list.append(entry);
    }
    // The counter is stored beside the list because dropped names leave gaps: the highest listed
    // number may lie below numbers already given out.
    document[nextKey] = DataTree(next);
}

bool UniqueNumberRegistry::readDocument(const DataTree& document)
{
    m_tags.read(document, tagListKey, tagNextKey);
    m_messages.read(document, messageListKey, messageNextKey);
    return true;
}

bool UniqueNumberRegistry::writeDocument(DataTree& document) const
{
    m_tags.write(document, tagListKey, tagNextKey);
    m_messages.write(document, messageListKey, messageNextKey);
    return true;
}
