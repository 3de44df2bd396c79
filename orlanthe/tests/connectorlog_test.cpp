/*
 * Runs ConnectorLog against real files in a TempFolder, where an entry named Orlanthe.lg decides
 * whether anything is written to Orlanthe.log. The tests place that marker before the log is made,
 * or only later, then write texts and look at the result. logTexts checks the layout of the time
 * prefix and cuts it off, so the expectations compare texts alone.
 */
#include "orlanthe/connection/connectorlog.h"
#include "testsupport/tempfolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace Korvex;

namespace {

// The texts of the log's lines, without the time prefix.
std::vector<std::string> logTexts(const TempFolder &folder)
{
    std::vector<std::string> texts;
    std::ifstream file(folder.file("Orlanthe.log"));
    std::string line;
    while (std::getline(file, line)) {
        // "dd.mm.yyyy hh:mm:ss.mmm " is 24 characters.
        EXPECT_GE(line.size(), 24u) << line;
        EXPECT_EQ(line[2], '.');
        EXPECT_EQ(line[5], '.');
        EXPECT_EQ(line[19], '.');
        EXPECT_EQ(line[23], ' ');
        texts.push_back(line.size() >= 24 ? line.substr(24) : line);
    }
    return texts;
}

} // namespace

TEST(ConnectorLog, RepeatsAreCountedAndReportedBeforeTheNextText)
{
    TempFolder folder;
    std::ofstream(folder.file("Orlanthe.lg")).put('\n');
    ConnectorLog log(folder.path());
    for (const char *text : {"alpha", "alpha", "alpha", "beta", "gamma", "gamma"})
        log.write(text);
    // Six writes give four lines: the two repeats of alpha come out as one count line when beta
    // arrives. The second gamma has left no trace yet, since no other text has followed it and the
    // log is still alive.
    const std::vector<std::string> expected = {"alpha", "  ... previous message repeated 2 times", "beta", "gamma"};
    EXPECT_EQ(logTexts(folder), expected);
}

TEST(ConnectorLog, WithoutTheMarkerNothingIsWrittenForTheLifeOfTheLog)
{
    TempFolder folder;
    ConnectorLog log(folder.path());
    log.write("first");
    // The marker is looked for once: one made later changes nothing.
    std::ofstream(folder.file("Orlanthe.lg")).put('\n');
    log.write("second");
    EXPECT_FALSE(std::ifstream(folder.file("Orlanthe.log")).good());
}

TEST(ConnectorLog, AFolderNamedLikeTheMarkerEnablesTheLog)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.file("Orlanthe.lg"));
    ConnectorLog log(folder.path());
    log.write("hello");
    EXPECT_EQ(logTexts(folder), std::vector<std::string>{"hello"});
}
