/*
 * Checks SpaFrame, a text frame whose queries start with > and end in a carriage return, and whose
 * answers stand between line feeds. Frames are filled and compared with the expected text, or
 * parsed from text and asked for their fields. Unlike a Modbus frame cut short, an SPA text that
 * lacks its end is reported as broken. The later tests check that a parsed query writes the same
 * text again and that the letters map to numbers both ways.
 */
#include "harrowind/frames/spaframe.h"
#include "harrowind/tests/framebytes.h"

#include <gtest/gtest.h>

using Korvex::SpaFrame;

namespace {

QByteArray text(SpaFrame &f)
{
    const std::vector<char> v = frameBytes(f);
    // The length is passed along so that the bytes are taken as they are, line ends included.
    return QByteArray(v.data(), int(v.size()));
}

std::vector<char> bytes(const char *s)
{
    // strlen ends at the first zero byte, so this serves only for texts without one.
    return std::vector<char>(s, s + strlen(s));
}

TEST(SpaFrameTest, QuerySerialise)
{
    SpaFrame q(SpaFrame::Query);
    q.setSlaveNumber(1);
    q.setMessageType(SpaFrame::ReadMessage);
    q.setDataCategory(7); // F
    q.setChannels(998);
    q.setDataNumbers(2);
    // A single number sets both ends of the range and is written once; two different ends are
    // joined with a slash. XX stands in the checksum field until setChecksum gives another text.
    EXPECT_EQ(text(q), ">1R998F2:XX\r");

    q.setChannels(1, 3);
    q.setDataNumbers(4, 9);
    EXPECT_EQ(text(q), ">1R1/3F4/9:XX\r");

    SpaFrame w(SpaFrame::Query);
    w.setSlaveNumber(12);
    w.setMessageType(SpaFrame::WriteMessage);
    w.setDataCategory(4); // V
    w.setChannels(0);
    w.setDataNumbers(150);
    w.setDataValues({"1", "2.5"});
    w.setChecksum("3F");
    EXPECT_EQ(text(w), ">12W0V150:1/2.5:3F\r");

    SpaFrame unset(SpaFrame::Query);
    // An unset frame still writes: numbers come out as 0 and the letters as question marks.
    EXPECT_EQ(text(unset), ">0?0?0:XX\r");
}

TEST(SpaFrameTest, AnswerSerialise)
{
    SpaFrame a(SpaFrame::Answer);
    a.setSlaveNumber(1);
    a.setMessageType(SpaFrame::DataMessage);
    a.setDataValues({"12.5", "7"});
    EXPECT_EQ(text(a), "\n<1D:12.5/7:XX\r\n");
}

TEST(SpaFrameTest, QueryParse)
{
    // A result of 0 is a frame that parsed and 2 one that was refused. The numbers after it are
    // looked at only for frames that parsed.
    struct Case { const char *in; int result; int slave = 0, type = 0, chFrom = 0, chTo = 0, cat = 0, dnFrom = 0, dnTo = 0; };
    // Type 1 is R and 2 is W; category 7 is F and 4 is V. A lone 998 has to come back as both
    // ends, 998 to 998. In the last row the slave number has eleven digits, more than a 32-bit
    // integer holds.
    const Case cases[] = {
        {">1R998F2:XX\r", 0, 1, 1, 998, 998, 7, 2, 2},
        {">1R1/3F4/9:AB\r", 0, 1, 1, 1, 3, 7, 4, 9},
        {">5W0V150:1/2:XX\r", 0, 5, 2, 0, 0, 4, 150, 150},
        {">1R998F2:XX", 2},         // no carriage return
        {">1D998F2:XX\r", 2},       // type D is not a query
        {">-1R998F2:XX\r", 2},      // negative slave
        {">1R/F2:XX\r", 2},         // empty range
        {">1R1/2/3F2:XX\r", 2},     // three elements
        {">1R998Z2:XX\r", 2},       // no such category
        {">1R99x8F2:XX\r", 2},      // not a number
        {">1R998F2:X", 2},          // short checksum
        {"", 2},
        {">99999999999R1F2:XX\r", 2},
    };
    for (const Case &c : cases) {
        // A new frame for each row, so that no field can be left over from the row before.
        SpaFrame q(SpaFrame::Query);
        EXPECT_EQ(parseInto(q, bytes(c.in)), c.result) << c.in;
        if (c.result != 0)
            continue;
        EXPECT_EQ(q.slaveNumber(), c.slave) << c.in;
        EXPECT_EQ(q.messageType(), c.type) << c.in;
        EXPECT_EQ(q.channelFrom(), c.chFrom) << c.in;
        EXPECT_EQ(q.channelTo(), c.chTo) << c.in;
        EXPECT_EQ(q.dataCategory(), c.cat) << c.in;
        EXPECT_EQ(q.dataNumberFrom(), c.dnFrom) << c.in;
        EXPECT_EQ(q.dataNumberTo(), c.dnTo) << c.in;
    }
    SpaFrame w(SpaFrame::Query);
    ASSERT_EQ(parseInto(w, bytes(">5W0V150:1/2:XX\r")), 0);
    EXPECT_EQ(w.dataValues(), (std::vector<std::string>{"1", "2"}));
}

TEST(SpaFrameTest, AnswerParse)
{
    SpaFrame a(SpaFrame::Answer);
    // An answer names neither channel nor category, so slave, type, values and checksum are what
    // there is to read back.
    ASSERT_EQ(parseInto(a, bytes("\n<1D:12.5/7:XX\r\n")), 0);
    EXPECT_EQ(a.slaveNumber(), 1);
    EXPECT_EQ(a.messageType(), SpaFrame::DataMessage);
    EXPECT_EQ(a.dataValues(), (std::vector<std::string>{"12.5", "7"}));
    EXPECT_EQ(a.checksum(), "XX");

    // Each text misses one part of the grammar, and each must give ReadBroken, including those
    // that more bytes could have completed.
    const char *broken[] = {
        "\n<1D:12.5/7:XX\r",       // no final line feed: broken, not incomplete
        "\n<1R:1:XX\r\n",          // R is not an answer type
        "<1D:1:XX\r\n",            // no leading line feed
        "\n<1D:1\r\n",             // no checksum field
        "\n<-3D:1:XX\r\n",
        "\n<",
    };
    for (const char *b : broken) {
        SpaFrame f(SpaFrame::Answer);
        EXPECT_EQ(parseInto(f, bytes(b)), SpaFrame::ReadBroken) << QByteArray(b).toHex().data();
    }
    SpaFrame ack(SpaFrame::Answer);
    ASSERT_EQ(parseInto(ack, bytes("\n<7A::3C\r\n")), 0);
    EXPECT_EQ(ack.messageType(), SpaFrame::AMessage);
    // Nothing between the two colons means no values, not one empty value.
    EXPECT_TRUE(ack.dataValues().empty());
    EXPECT_EQ(ack.checksum(), "3C");
}

TEST(SpaFrameTest, RoundTripAndLetters)
{
    SpaFrame q(SpaFrame::Query);
    q.setSlaveNumber(3);
    q.setMessageType(SpaFrame::ReadMessage);
    // Category 12 is written as A, a letter that is also a message type. The place in the text
    // decides which it is.
    q.setDataCategory(12);
    q.setChannels(1, 3);
    q.setDataNumbers(5);
    SpaFrame back(SpaFrame::Query);
    ASSERT_EQ(parseInto(back, frameBytes(q)), 0);
    EXPECT_EQ(back.channelFrom(), 1);
    EXPECT_EQ(back.channelTo(), 3);
    EXPECT_EQ(back.dataCategory(), 12);
    EXPECT_EQ(text(back), ">3R1/3A5:XX\r");

    // The letter at index i - 1 belongs to category i, so the order of this string is the
    // numbering itself.
    const char letters[] = "IOSVMCFTDLBA";
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(SpaFrame::categoryLetter(i), letters[i - 1]);
        EXPECT_EQ(SpaFrame::categoryOf(letters[i - 1]), i);
    }
    EXPECT_EQ(SpaFrame::categoryLetter(13), '?');
    EXPECT_EQ(SpaFrame::messageTypeLetter(0), '?');
    EXPECT_EQ(SpaFrame::messageTypeLetter(5), 'A');
    // A search through a zero-ended string can match its closing zero and give 13; the answer has
    // to be 0, no category.
    EXPECT_EQ(SpaFrame::categoryOf('\0'), 0);
}

TEST(SpaFrameTest, DescribeNamesTheFields)
{
    SpaFrame a(SpaFrame::Answer);
    a.setDataValues({"1"});
    const std::string d = a.describe();
    // The category was never set and shows as 13, one past the twelve letters, for which
    // categoryLetter gives a question mark.
    for (const char *label : {"created:", "_queryType:", "_dataType:13", "_regime:1",
                              "_slaveNumber:", "_channelNumber:", "_dataNumber:", "_datas:1",
                              "_checksum:XX"})
        EXPECT_NE(d.find(label), std::string::npos) << label;
}

} // namespace
