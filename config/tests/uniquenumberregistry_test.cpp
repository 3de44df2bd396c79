/*
 * Checks that names get numbers counting up from 0, in two separate series for tags and messages.
 * Asking for a name hands out the next number or repeats the one it has, and a sync drops names
 * that are missing from its list. The counter only moves forward while names come and go, so a
 * number is not given out twice. Writing to a document and reading it back must carry the counters
 * along with the names.
 */
#include "config/tree/uniquenumberregistry.h"

#include "config/document/datatree.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Numbers = QHash<QString, int>;

// Document lists follow the hash's order, so compare them as sets of pairs.
QSet<QPair<QString, int>> entries(const DataTree& list)
{
    // Equal pairs fall together in a set, so duplicates do not show here; the round trip checks
    // the list size as well.
    QSet<QPair<QString, int>> out;
    for (const DataTree& e : list.list()) {
        QString id;
        // No name gets this number, so an entry without "unique" stands out.
        int unique = -100;
        e.get("id", id, QString());
        e.get("unique", unique);
        out.insert({id, unique});
    }
    return out;
}

TEST(UniqueNumberRegistry, NumbersGrowAndStayWithTheirNames)
{
    UniqueNumberRegistry r;
    EXPECT_EQ(r.tagNumber("a"), 0);
    EXPECT_EQ(r.tagNumber("b"), 1);
    EXPECT_EQ(r.tagNumber("a"), 0);
    EXPECT_EQ(r.tagNumber(""), -1);
    EXPECT_EQ(r.nextTagNumber(), 2);
    // The message series is independent.
    EXPECT_EQ(r.messageNumber("a"), 0);
    EXPECT_EQ(r.messageNumber(""), -1);
}

TEST(UniqueNumberRegistry, SyncDropsMissingNamesAndNeverReusesNumbers)
{
    UniqueNumberRegistry r;
    r.syncTags({"a", "b", "c"});
    const QList<int> numbers = r.tagNumbers().values();
    EXPECT_EQ(QSet<int>(numbers.begin(), numbers.end()), QSet<int>({0, 1, 2}));
    // Which name gets which of the three numbers is left open, so b's is noted here for the
    // comparison below.
    const int b = r.tagNumber("b");

    r.syncTags({"a", "c", "d"});
    EXPECT_FALSE(r.tagNumbers().contains("b"));
    // b's number is free, but the counter stands at 3.
    EXPECT_EQ(r.tagNumber("d"), 3);

    r.syncTags({"a", "b", "c", "d"});
    EXPECT_EQ(r.tagNumber("b"), 4);
    EXPECT_NE(r.tagNumber("b"), b);
    EXPECT_TRUE(r.messageNumbers().isEmpty());

    r.syncMessages({"m"});
    r.syncMessages({});
    EXPECT_TRUE(r.messageNumbers().isEmpty());
    // m had 0 before the empty sync dropped it, and the counter stayed at 1.
    EXPECT_EQ(r.messageNumber("m"), 1);
}

TEST(UniqueNumberRegistry, DocumentRoundTrip)
{
    UniqueNumberRegistry r;
    r.syncTags({"t1", "t2", "t3"});
    // Leaves a gap: two names, but a next number of 3. Recounting the names on reading would give
    // 2.
    r.syncTags({"t1", "t3"});
    r.syncMessages({"m1"});

    DataTree doc;
    ASSERT_TRUE(r.writeDocument(doc));
    EXPECT_EQ(doc.keys(), QStringList({"tagList", "uniqueAutoIncrementTag", "messageList",
                                       "uniqueAutoIncrementMessage"}));
    QSet<QPair<QString, int>> tags;
    for (auto it = r.tagNumbers().begin(); it != r.tagNumbers().end(); ++it)
        tags.insert({it.key(), it.value()});
    EXPECT_EQ(entries(doc.value("tagList")), tags);
    int next = -1;
    doc.get("uniqueAutoIncrementTag", next);
    EXPECT_EQ(next, 3);

    // Writing again into the same document replaces, never duplicates.
    ASSERT_TRUE(r.writeDocument(doc));
    EXPECT_EQ(doc.value("tagList").size(), 2);

    UniqueNumberRegistry back;
    ASSERT_TRUE(back.readDocument(doc));
    EXPECT_EQ(back.tagNumbers(), r.tagNumbers());
    EXPECT_EQ(back.messageNumbers(), r.messageNumbers());
    EXPECT_EQ(back.nextTagNumber(), 3);
    EXPECT_EQ(back.nextMessageNumber(), 1);
}

TEST(UniqueNumberRegistry, EmptyRegistryWritesEmptyListsAndZeros)
{
    UniqueNumberRegistry r;
    DataTree doc;
    r.writeDocument(doc);
    EXPECT_EQ(doc.value("tagList").kind(), 1);
    EXPECT_EQ(doc.value("tagList").size(), 0);
    EXPECT_EQ(doc.value("messageList").kind(), 1);
    // Starting at -1 shows that the zeros come from the document.
    int tag = -1, message = -1;
    EXPECT_TRUE(doc.get("uniqueAutoIncrementTag", tag));
    EXPECT_TRUE(doc.get("uniqueAutoIncrementMessage", message));
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(message, 0);
}

TEST(UniqueNumberRegistry, ReadKeepsStoredNextNumberAsIs)
{
    DataTree doc;
    DataTree e;
    e["id"] = DataTree("x");
    e["unique"] = DataTree(5);
    doc["tagList"].append(e);
    e["id"] = DataTree("x");
    e["unique"] = DataTree(6);
    doc["tagList"].append(e); // a later entry with the same id wins
    // Below the 6 that x holds, and still taken over unchanged.
    doc["uniqueAutoIncrementTag"] = DataTree(2);

    UniqueNumberRegistry r;
    // Reading replaces what was there: the name goes, and the counter comes from the document.
    r.tagNumber("stale");
    r.readDocument(doc);
    EXPECT_EQ(r.tagNumbers(), (Numbers{{"x", 6}}));
    EXPECT_EQ(r.tagNumber("y"), 2);
    // The document has no message keys, which gives an empty series starting at 0.
    EXPECT_EQ(r.nextMessageNumber(), 0);
    EXPECT_TRUE(r.messageNumbers().isEmpty());
}

TEST(UniqueNumberRegistry, SeriesAtTheLargestNumberHandsOutNoMore)
{
    DataTree doc;
    doc["uniqueAutoIncrementTag"] = DataTree(std::numeric_limits<int>::max() - 1);
    UniqueNumberRegistry r;
    r.readDocument(doc);
    // The last number to be had: the counter moves on to the maximum, which is not handed out
    // itself.
    EXPECT_EQ(r.tagNumber("a"), std::numeric_limits<int>::max() - 1);
    // No wrap onto numbers that names already hold.
    EXPECT_EQ(r.tagNumber("b"), -1);
    // A name refused with -1 is not stored, while names with a number keep it.
    EXPECT_FALSE(r.tagNumbers().contains("b"));
    EXPECT_EQ(r.tagNumber("a"), std::numeric_limits<int>::max() - 1);
    EXPECT_EQ(r.nextTagNumber(), std::numeric_limits<int>::max());
    // The message series is not affected.
    EXPECT_EQ(r.messageNumber("b"), 0);
}

} // namespace
