/*
 * Runs TcpConnection against a fake relay on the loopback address. The fixture starts the relay,
 * connects to it and collects the log lines; the tests then fetch files, send SPA queries and read
 * registers over that one link. They look at the returned data, the last result, the hex dump of
 * the traffic and the log. Much of it is about when a file answer is over: at a known size, once
 * the line stays quiet, or not at all because the relay closed the link.
 */
#include "harrowind/link/tcpconnection.h"
#include "harrowind/tests/fakerelay.h"

#include "core/log/logcontext.h"
#include "testsupport/closedport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <mutex>

namespace {

// Keeps the log lines for searching. The lock lets a line arrive from another thread while a test
// searches.
class CaptureLines : public LogContext::LoggerPlugin
{
public:
    void write(const std::string &line, int32_t level, uint32_t) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The level goes in front, so a test can look for "3|" or "6|" as well as for the text.
        lines.push_back(std::to_string(level) + "|" + line);
    }
    bool contains(const std::string &text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string &l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

RelayFiles smallRelay()
{
    RelayFiles files(1, RecordBuilder::sampleConfig(), {});
    files.files["three"] = {'a', 'b', 'c'};
    files.files["empty"] = {};
    std::vector<char> big(5000);
    // The pattern repeats only after 256 bytes, so lost, doubled or shifted bytes show up in a
    // comparison.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 13);
    files.files["big"] = big;
    // Three analog blocks; a tail that is not a whole block.
    std::vector<char> blocks(3 * 774 + 13000);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = char(i * 7 + 1);
    files.files["long"] = blocks;
    files.files["blocks"] = std::vector<char>(blocks.begin(), blocks.begin() + 3 * 774);
    files.files["partial"] = std::vector<char>(blocks.begin(), blocks.begin() + 2 * 774 + 100);
    // Two 50-byte index entries and a byte that is not a third.
    files.files["directory"] = std::vector<char>(blocks.begin(), blocks.begin() + 101);
    return files;
}

class TcpConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The relay has to listen before its port is asked for, as the link is built with that
        // port.
        ASSERT_TRUE(relay.startListening());
        link = std::make_unique<TcpConnection>("127.0.0.1", relay.port(), 1);
        link->setFinalReadTimeoutMs(100);
        // Ample for the relay's first byte on a loaded machine or under a
        // sanitizer; only the silent name waits it out.
        link->setReadTimeoutMs(5000);
        capture = std::make_shared<CaptureLines>();
        // The level must be high enough for the level 6 lines that the tests look for.
        link->log()->setLevel(7);
        link->log()->setPlugin(capture);
        ASSERT_TRUE(link->Connect());
    }

    // Declared before the link, so it is destroyed after it and the link never outlives its peer.
    FakeRelay relay{smallRelay(), 0};
    std::unique_ptr<TcpConnection> link;
    std::shared_ptr<CaptureLines> capture;
};

TEST_F(TcpConnectionTest, FileWithStatusStripped)
{
    // The leftover byte shows whether GetFile replaces the content or appends to it.
    std::vector<char> out{'x'};
    ASSERT_TRUE(link->GetFile("three", out, true));
    EXPECT_EQ(std::string(out.begin(), out.end()), "abc");
    std::string sent, received;
    link->HexDump(sent, received);
    // The length is given because the closing zero byte is part of the request: 36 characters and
    // the zero. Without it QByteArray would stop before that byte.
    EXPECT_EQ(sent, QByteArray("FTC Open read /faultrec/pcconf/three\0", 37).toHex().toStdString());
    // The dump holds what came over the line, so the status is still there although the file was
    // returned without it.
    EXPECT_EQ(received, QByteArray("0 Ok\0abc", 8).toHex().toStdString());
    // HexDump forgets both.
    std::string again, again2;
    link->HexDump(again, again2);
    EXPECT_TRUE(again.empty() && again2.empty());
    EXPECT_TRUE(capture->contains("6|"));
    EXPECT_TRUE(capture->contains("127.0.0.1: GetFile:three"));
}

TEST_F(TcpConnectionTest, StripOffKeepsStatusAndEmptyBodyIsNoFailure)
{
    std::vector<char> out;
    ASSERT_TRUE(link->GetFile("three", out, false));
    EXPECT_EQ(out, std::vector<char>({'0', ' ', 'O', 'k', '\0', 'a', 'b', 'c'}));
    // The relay sends the status and nothing after it. That counts as success, and the content of
    // the previous call must be gone.
    ASSERT_TRUE(link->GetFile("empty", out, true));
    EXPECT_TRUE(out.empty());
}

TEST_F(TcpConnectionTest, LargeAnswerInSegments)
{
    std::vector<char> out;
    ASSERT_TRUE(link->GetFile("big", out, true));
    ASSERT_EQ(out.size(), 5000u);
    // The last byte shows that the end of the answer arrived and sits at its right place.
    EXPECT_EQ(out[4999], char(4999 * 13));
}

TEST_F(TcpConnectionTest, FailedTransfers)
{
    std::vector<char> out{'x'};
    relay.setWithoutStatus("three");
    EXPECT_FALSE(link->GetFile("three", out, true));
    EXPECT_EQ(link->lastFileResult(), TcpConnection::FileResult::NoStatus);
    EXPECT_TRUE(out.empty());

    link->setMaxFileSize(1000);
    // 5000 bytes against a limit of 1000: the transfer fails and hands out nothing, not the first
    // 1000 bytes.
    EXPECT_FALSE(link->GetFile("big", out, true));
    EXPECT_EQ(link->lastFileResult(), TcpConnection::FileResult::TooLong);
    EXPECT_TRUE(out.empty());
    link->setMaxFileSize(TcpConnection::DefaultMaxFileSize);

    // No byte comes at all, so this call lasts the full read timeout before it fails.
    relay.setSilent("empty");
    EXPECT_FALSE(link->GetFile("empty", out, true));
    EXPECT_EQ(link->lastFileResult(), TcpConnection::FileResult::NoAnswer);
    // The link still works afterwards.
    relay.clearWithoutStatus();
    EXPECT_TRUE(link->GetFile("three", out, true));
    EXPECT_EQ(out.size(), 3u);
}

TEST_F(TcpConnectionTest, SpaQuery)
{
    link->SpaRequest(2);
    EXPECT_EQ(link->lastSpaValues(), (std::vector<std::string>{"12.5", "7"}));
    std::string sent, received;
    link->HexDump(sent, received);
    // The 1 is the station the link was built with and the 2 is the data number asked for; HexDump
    // gives hex text, so it is decoded first.
    EXPECT_EQ(QByteArray::fromHex(QByteArray::fromStdString(sent)), ">1R998F2:XX\r");
    // The answer's text part is escaped in the log line.
    EXPECT_TRUE(capture->contains("Read:0a 3c 31 44"));
    // Line feed and carriage return appear as backslash codes, which keeps the log entry on one
    // line.
    EXPECT_TRUE(capture->contains(": \\x0a<1D:12.5/7:XX\\x0d\\x0a"));
}

TEST_F(TcpConnectionTest, SpaAnswerOutsideTheGrammar)
{
    // A good answer comes first, so there are values to keep when the next one fails.
    link->SpaRequest(2);
    relay.setSpaAnswer("\n<1D:99\r\n");
    EXPECT_FALSE(link->SpaTransaction());
    EXPECT_TRUE(capture->contains("3|"));
    EXPECT_TRUE(capture->contains("Incomplete Answer!"));
    // The values of the last answer that parsed stay.
    EXPECT_EQ(link->lastSpaValues(), (std::vector<std::string>{"12.5", "7"}));
}

TEST_F(TcpConnectionTest, InputRegisters)
{
    const std::vector<uint16_t> words = link->ReadInputRegisters(16, 3);
    // The relay answers each register with 0x100 plus its address: 16 is 0x10, hence 0x110 and the
    // two after it.
    EXPECT_EQ(words, (std::vector<uint16_t>{0x110, 0x111, 0x112}));
    EXPECT_EQ(link->ReadRegister(30039), uint16_t(0x100 + 30039));
    EXPECT_TRUE(capture->contains("Write:00 00 00 00 00 06 01 04 00 10 00 03"));
    EXPECT_TRUE(capture->contains("size:6"));
}

// "0 Ok" and its zero byte come before every file.
constexpr size_t kStatus = 5;

TEST_F(TcpConnectionTest, AnswerInBurstsIsTakenWhole)
{
    const RelayFiles files = smallRelay();
    struct Burst { size_t bytes; int pauseMs; const char *name; };
    // The pauses stay far below the quiet wait of 1000 ms set in the loop, so none of them may be
    // taken for the end. With bursts of 774 + 5 bytes the first pause falls right after status and
    // one whole block, where the size alone would look finished.
    for (const Burst b : {Burst{13000, 50, "long"}, Burst{1000, 30, "blocks"},
                          Burst{774 + kStatus, 30, "blocks"}, Burst{1000, 50, "long"},
                          Burst{5000, 50, "long"}, Burst{1000, 50, "partial"}}) {
        const std::string what = std::to_string(b.bytes) + "/" + std::to_string(b.pauseMs) + " "
                                 + b.name;
        relay.setBursts(b.bytes, b.pauseMs);
        link->setFinalReadTimeoutMs(1000);
        std::vector<char> out;
        ASSERT_TRUE(link->GetFile(b.name, out, true)) << what << ": " << link->lastFileError();
        EXPECT_EQ(out, files.files.at(b.name)) << what;
        std::string sent, received;
        link->HexDump(sent, received);
        // Two hex digits for each byte, the status included.
        EXPECT_EQ(received.size(), 2 * (out.size() + kStatus)) << what;
    }
}

TEST_F(TcpConnectionTest, RelayClosingMidAnswerFailsTheTransfer)
{
    // Also when the cut falls on a whole block: the rest never came.
    for (const size_t keep : {size_t(1500), kStatus + 774, kStatus + 2 * 774}) {
        // A relay and link of its own, as closing ends the connection for good.
        FakeRelay closing(smallRelay(), 0);
        closing.setCloseAfter("blocks", keep);
        ASSERT_TRUE(closing.startListening());
        TcpConnection c("127.0.0.1", closing.port(), 1);
        // The long wait keeps the line from counting as quiet before the close is noticed.
        c.setFinalReadTimeoutMs(60000);
        ASSERT_TRUE(c.Connect());
        std::vector<char> out{'x'};
        EXPECT_FALSE(c.GetFile("blocks", out, true)) << keep;
        EXPECT_EQ(c.lastFileResult(), TcpConnection::FileResult::Closed) << keep;
        EXPECT_NE(c.lastFileError().find("closed"), std::string::npos) << c.lastFileError();
        EXPECT_TRUE(out.empty()) << keep;
        // Nothing more comes over a closed link.
        EXPECT_FALSE(c.GetFile("three", out, true));
    }
}

TEST_F(TcpConnectionTest, QuietLineEndsAnAnswerWhateverItsSize)
{
    // Its reader takes the whole records and ignores the tail.
    const RelayFiles files = smallRelay();
    for (const char *name : {"partial", "directory"}) {
        std::vector<char> out{'x'};
        // With untilQuiet no size is checked: 2 * 774 + 100 bytes and 101 bytes are both handed
        // over whole, tail included.
        ASSERT_TRUE(link->GetFile(name, out, true, AnswerShape::untilQuiet()))
            << name << ": " << link->lastFileError();
        EXPECT_EQ(out, files.files.at(name)) << name;
    }
    // A config shorter than its size.
    std::vector<char> out{'x'};
    // Three bytes and then silence, where four were asked for. A short answer of known size is a
    // failure and hands out nothing.
    EXPECT_FALSE(link->GetFile("three", out, true, AnswerShape::exactly(4)));
    EXPECT_EQ(link->lastFileResult(), TcpConnection::FileResult::Incomplete);
    EXPECT_EQ(link->lastFileError(), "incomplete answer: 3 bytes, not 4 bytes");
    EXPECT_TRUE(out.empty());
    // The link goes on.
    EXPECT_TRUE(link->GetFile("blocks", out, true, AnswerShape::untilQuiet()));
    EXPECT_EQ(out.size(), 3 * 774u);
}

TEST_F(TcpConnectionTest, FileOfFixedSizeEndsWithoutWaitingForQuiet)
{
    // A quiet wait would take half a minute here.
    link->setFinalReadTimeoutMs(30000);
    // The 2322 bytes and the status come in three bursts, so the size is reached only after two
    // pauses.
    relay.setBursts(1000, 20);
    QElapsedTimer timer;
    timer.start();
    std::vector<char> out;
    ASSERT_TRUE(link->GetFile("blocks", out, true, AnswerShape::exactly(3 * 774)));
    EXPECT_EQ(out.size(), 3 * 774u);
    // Half the quiet wait: wide enough for a slow machine, yet out of reach if the link had waited
    // for the line to go quiet.
    EXPECT_LT(timer.elapsed(), 15000);
}

TEST(TcpConnectionNoRelay, ConnectFails)
{
    const ClosedPort closed;
    // Port 0 would mean that no port was obtained, and the refusal below would then prove nothing.
    ASSERT_NE(closed.port(), 0);
    TcpConnection link("127.0.0.1", closed.port(), 1);
    EXPECT_FALSE(link.Connect());
    EXPECT_EQ(link.connectError(), "connection refused");
}

} // namespace
