#pragma once

#include <QHash>
#include <QSet>
#include <QString>

class DataTree;

// Hands every tag name and every message name of a configuration a number
// that stays with the name while it exists and is never given out again:
// the next numbers only grow, also when names are dropped.
class UniqueNumberRegistry
{
public:
    UniqueNumberRegistry() = default;

    // The name's number; a new non-empty name gets the next number of its
    // series. An empty name without number answers -1, and so does a new
    // name once the series has reached the largest number.
    int tagNumber(const QString& name) { return m_tags.number(name); }
    int messageNumber(const QString& name) { return m_messages.number(name); }

    // Names outside the set lose their numbers; names of the set get one.
    void syncTags(const QSet<QString>& names) { m_tags.sync(names); }
    void syncMessages(const QSet<QString>& names) { m_messages.sync(names); }

    bool readDocument(const DataTree& document);
    bool writeDocument(DataTree& document) const;

    const QHash<QString, int>& tagNumbers() const { return m_tags.numbers; }
    const QHash<QString, int>& messageNumbers() const { return m_messages.numbers; }
    int nextTagNumber() const { return m_tags.next; }
    int nextMessageNumber() const { return m_messages.next; }

private:
    struct Series
    {
        int next = 0;
        QHash<QString, int> numbers;

        int number(const QString& name);
        void sync(const QSet<QString>& names);
        void read(const DataTree& document, const QString& listKey, const QString& nextKey);
        void write(DataTree& document, const QString& listKey, const QString& nextKey) const;
    };

    Series m_messages;
    Series m_tags;
};
