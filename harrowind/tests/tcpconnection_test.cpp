#include "harrowind/link/tcpconnection.h"
#include "harrowind/tests/fakerelay.h"

#include "core/log/logcontext.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <mutex>

namespace {

class CaptureLines : public LogContext::LoggerPlugin
{
public:
    void write(const std::string &line, int32_t level, uint32_t) override
    {
        std::lock_guard<std::mutex> lock(mutex);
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
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 13);
    files.files["big"] = big;
    return files;
}

class TcpConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(relay.startListening());
        link = std::make_unique<TcpConnection>("127.0.0.1", relay.port(), 1);
        link->setFinalReadTimeoutMs(100);
        link->setReadTimeoutMs(500);
        capture = std::make_shared<CaptureLines>();
        link->log()->setLevel(7);
        link->log()->setPlugin(capture);
        ASSERT_TRUE(link->Connect());
    }

    FakeRelay relay{smallRelay(), 0};
    std::unique_ptr<TcpConnection> link;
    std::shared_ptr<CaptureLines> capture;
};

TEST_F(TcpConnectionTest, FileWithStatusStripped)
{
    std::vector<char> out{'x'};
    ASSERT_TRUE(link->GetFile("three", out, true));
    EXPECT_EQ(std::string(out.begin(), out.end()), "abc");
    std::string sent, received;
    link->HexDump(sent, received);
    EXPECT_EQ(sent, QByteArray("FTC Open read /faultrec/pcconf/three\0", 37).toHex().toStdString());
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
    ASSERT_TRUE(link->GetFile("empty", out, true));
    EXPECT_TRUE(out.empty());
}

TEST_F(TcpConnectionTest, LargeAnswerInSegments)
{
    std::vector<char> out;
    ASSERT_TRUE(link->GetFile("big", out, true));
    ASSERT_EQ(out.size(), 5000u);
    EXPECT_EQ(out[4999], char(4999 * 13));
}

TEST_F(TcpConnectionTest, FailedTransfers)
{
    std::vector<char> out{'x'};
    relay.withoutStatus.insert("three");
    EXPECT_FALSE(link->GetFile("three", out, true));
    EXPECT_EQ(link->lastFileResult(), TcpConnection::FileResult::NoStatus);
    EXPECT_TRUE(out.empty());

    link->setMaxFileSize(1000);
    EXPECT_FALSE(link->GetFile("big", out, true));
    EXPECT_EQ(link->lastFileResult(), TcpConnection::FileResult::TooLong);
    EXPECT_TRUE(out.empty());
    link->setMaxFileSize(TcpConnection::DefaultMaxFileSize);

    relay.silent.insert("empty");
    EXPECT_FALSE(link->GetFile("empty", out, true));
    EXPECT_EQ(link->lastFileResult(), TcpConnection::FileResult::NoAnswer);
    // The link still works afterwards.
    relay.withoutStatus.clear();
    EXPECT_TRUE(link->GetFile("three", out, true));
    EXPECT_EQ(out.size(), 3u);
}

TEST_F(TcpConnectionTest, SpaQuery)
{
    link->SpaRequest(2);
    EXPECT_EQ(link->lastSpaValues(), (std::vector<std::string>{"12.5", "7"}));
    std::string sent, received;
    link->HexDump(sent, received);
    EXPECT_EQ(QByteArray::fromHex(QByteArray::fromStdString(sent)), ">1R998F2:XX\r");
    // The answer's text part is escaped in the log line.
    EXPECT_TRUE(capture->contains("Read:0a 3c 31 44"));
    EXPECT_TRUE(capture->contains(": \\x0a<1D:12.5/7:XX\\x0d\\x0a"));
}

TEST_F(TcpConnectionTest, SpaAnswerOutsideTheGrammar)
{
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
    EXPECT_EQ(words, (std::vector<uint16_t>{0x110, 0x111, 0x112}));
    EXPECT_EQ(link->ReadRegister(30039), uint16_t(0x100 + 30039));
    EXPECT_TRUE(capture->contains("Write:00 00 00 00 00 06 01 04 00 10 00 03"));
    EXPECT_TRUE(capture->contains("size:6"));
}

TEST(TcpConnectionNoRelay, ConnectFails)
{
    // A port on loopback that nobody listens on.
    FakeRelay probe(RelayFiles(1, RecordBuilder::sampleConfig(), {}), 0);
    ASSERT_TRUE(probe.startListening());
    const quint16 port = probe.port();
    probe.stop();
    TcpConnection link("127.0.0.1", port, 1);
    EXPECT_FALSE(link.Connect());
}

} // namespace
