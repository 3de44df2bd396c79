#include "script/frontend/letternames.h"
#include "testsupport/heapwatch.h"

#include <gtest/gtest.h>

namespace {

// Every one-letter name comes back spelled as given, in either case, and
// neither it nor its copies take a heap block.
TEST(LetterNames, EachLetterIsItselfAndTakesNoHeap)
{
    const QString spellings = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_");
    for (const QChar c : spellings) {
        const QString written(c);
        long long allocations = 0;
        QString name;
        QString copy;
        {
            HeapWatch watch;
            name = letterName(written);
            copy = name;
            allocations = watch.allocations();
        }
        EXPECT_EQ(name, written);
        EXPECT_EQ(copy, written);
        EXPECT_EQ(allocations, 0) << written.toStdString();
    }
}

// Anything but a single ASCII letter or underscore is left to the caller.
TEST(LetterNames, OtherSpellingsAreNull)
{
    const QString others[] = {QString(), QStringLiteral("ab"), QStringLiteral("1"), QStringLiteral("$"),
                              QString(QChar(0xe9)), QStringLiteral("@"), QStringLiteral("["), QStringLiteral("`")};
    for (const QString &other : others)
        EXPECT_TRUE(letterName(other).isNull()) << other.toStdString();
}

} // namespace
