/*
 * Checks the list that gathers compiler messages, the text form of a message, and the ordering of
 * source positions. The list drops a message whose text and place are already known, and its error
 * and warning counts cover just what it stored. A place is block, line and column; the character
 * position plays no part.
 */
#include "core/compiler/compilermessages.h"

#include <gtest/gtest.h>

namespace {

// One row: messages to report in order, then the list and counts expected after duplicates are
// dropped.
struct ReportCase
{
    const char* name;
    QList<CompilerMessage> reported;
    QStringList listed; // toString(true) of what stays, in order
    int errors;
    int warnings;
};

TEST(CompilerMessages, KeepsOneMessagePerTextAndPlace)
{
    const QString same = QStringLiteral("x expected");
    // The first report wins, whatever its kind. A warning after an error of the same text and
    // place is dropped, leaving 1 error and 0 warnings; with the order turned round, as in the row
    // without positions, the warning stays and the error is not counted. The row with two blocks
    // lists the same line twice because the text form leaves out the block.
    const ReportCase cases[] = {
        {"SameTextSamePlace",
         {CompilerMessage(3, 7, same), CompilerMessage(3, 7, same)},
         {"Error: 3:7: x expected"}, 1, 0},
        {"AnotherColumn",
         {CompilerMessage(3, 7, same), CompilerMessage(3, 8, same)},
         {"Error: 3:7: x expected", "Error: 3:8: x expected"}, 2, 0},
        {"AnotherText",
         {CompilerMessage(3, 7, same), CompilerMessage(3, 7, "y expected")},
         {"Error: 3:7: x expected", "Error: 3:7: y expected"}, 2, 0},
        {"WarningAfterErrorOfSameText",
         {CompilerMessage(3, 7, same), CompilerMessage(CompilerMessage::Warning, 3, 7, same)},
         {"Error: 3:7: x expected"}, 1, 0},
        {"CharacterPositionIsNoPartOfThePlace",
         {CompilerMessage(CompilerMessage::Error, SourcePos(0, 3, 7, 40), same),
          CompilerMessage(CompilerMessage::Error, SourcePos(0, 3, 7, 41), same)},
         {"Error: 3:7: x expected"}, 1, 0},
        {"AnotherBlock",
         {CompilerMessage(CompilerMessage::Error, SourcePos(0, 3, 7, 40), same),
          CompilerMessage(CompilerMessage::Error, SourcePos(1, 3, 7, 40), same)},
         {"Error: 3:7: x expected", "Error: 3:7: x expected"}, 2, 0},
        {"NoPositionSharesOnePlace",
         {CompilerMessage(CompilerMessage::Warning, same), CompilerMessage(CompilerMessage::Error, same)},
         {"Warning: -1:-1: x expected"}, 0, 1},
        {"InfoCountsNowhere",
         {CompilerMessage(CompilerMessage::Info, 1, 1, "note"), CompilerMessage(CompilerMessage::Warning, 1, 1, "w")},
         {"Info: 1:1: note", "Warning: 1:1: w"}, 0, 1},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        CompilerMessages list;
        for (const CompilerMessage& m : c.reported)
            list.add(m);
        QStringList listed;
        for (const CompilerMessage& m : list.messages)
            listed.append(m.toString(true));
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(list.errorCount, c.errors);
        EXPECT_EQ(list.warningCount, c.warnings);
    }
}

TEST(CompilerMessages, ReportingCallsBuildTheirKindAndPlace)
{
    CompilerMessages list;
    list.addError(2, 3, u"wide");
    list.addError(2, 4, QStringLiteral("plain"));
    // The three messages at 5:6 have different texts, so none is dropped as a duplicate.
    list.addErrorAt(SourcePos(1, 5, 6, 70), "at");
    list.addWarningAt(SourcePos(1, 5, 6, 70), "warned");
    list.addInfoAt(SourcePos(1, 5, 6, 70), "told");
    list.addWarning(7, 8, u"wide warning");
    list.addWarning(7, 9, QStringLiteral("plain warning"));
    list.addWarning(u"nowhere");
    ASSERT_EQ(list.messages.size(), 8);
    QStringList listed;
    for (const CompilerMessage& m : list.messages)
        listed.append(m.toString(true));
    EXPECT_EQ(listed, QStringList({"Error: 2:3: wide", "Error: 2:4: plain", "Error: 5:6: at", "Warning: 5:6: warned",
                                   "Info: 5:6: told", "Warning: 7:8: wide warning", "Warning: 7:9: plain warning",
                                   "Warning: -1:-1: nowhere"}));
    // Calls with just line and column leave block and character position at -1; the At calls keep
    // the whole SourcePos.
    EXPECT_EQ(list.messages[0].pos.block, -1);
    EXPECT_EQ(list.messages[0].pos.charPos, -1);
    EXPECT_EQ(list.messages[2].pos.block, 1);
    EXPECT_EQ(list.messages[2].pos.charPos, 70);
    // Of the 8 messages, 3 are errors and 4 are warnings; the info is in neither count.
    EXPECT_EQ(list.errorCount, 3);
    EXPECT_EQ(list.warningCount, 4);
}

TEST(CompilerMessages, ClearForgetsWhatWasReported)
{
    CompilerMessages list;
    list.addError(1, 1, QStringLiteral("bad"));
    list.addWarning(1, 2, QStringLiteral("odd"));
    // The record of known messages must go as well, or a second compile would lose errors it
    // shares with the first.
    list.clear();
    EXPECT_TRUE(list.messages.isEmpty());
    EXPECT_EQ(list.errorCount, 0);
    EXPECT_EQ(list.warningCount, 0);
    // The same text at the same place is new again after a clear.
    list.addError(1, 1, QStringLiteral("bad"));
    EXPECT_EQ(list.messages.size(), 1);
    EXPECT_EQ(list.errorCount, 1);
}

TEST(CompilerMessage, TextForm)
{
    EXPECT_EQ(CompilerMessage(CompilerMessage::Error, 3, 7, "t").toString(false), "3:7: t");
    EXPECT_EQ(CompilerMessage(CompilerMessage::Warning, "t").toString(false), "-1:-1: t");
    EXPECT_EQ(CompilerMessage(CompilerMessage::Error, 12, 5, "t").toString(true), "Error: 12:5: t");
    EXPECT_EQ(CompilerMessage(CompilerMessage::Info, 1, 2, "t").toString(true), "Info: 1:2: t");
    // A message built without arguments is an error with empty text and no position.
    const CompilerMessage empty;
    EXPECT_EQ(empty.toString(false), "-1:-1: ");
    EXPECT_EQ(empty.kind, CompilerMessage::Error);
}

TEST(SourcePos, OrdersByBlockLineAndColumnOnly)
{
    EXPECT_TRUE(SourcePos(0, 9, 9, 0) < SourcePos(1, 1, 1, 0));
    EXPECT_TRUE(SourcePos(1, 1, 9, 0) < SourcePos(1, 2, 1, 0));
    EXPECT_TRUE(SourcePos(1, 2, 1, 50) < SourcePos(1, 2, 2, 0));
    // Positions that differ in character position alone, 0 against 50, are not less either way, so
    // an ordered lookup takes them as equal.
    EXPECT_FALSE(SourcePos(1, 2, 2, 0) < SourcePos(1, 2, 2, 50));
    EXPECT_FALSE(SourcePos(1, 2, 2, 50) < SourcePos(1, 2, 2, 0));
    // Three arguments are line, column and character position, with the block left at -1. Equality
    // ignores the 6 against 99.
    EXPECT_EQ(SourcePos(4, 5, 6), SourcePos(-1, 4, 5, 99));
    const SourcePos none;
    EXPECT_EQ(none.block, -1);
    EXPECT_EQ(none.line, -1);
    EXPECT_EQ(none.column, -1);
    EXPECT_EQ(none.charPos, -1);
}

} // namespace
