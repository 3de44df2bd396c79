/*
 * Checks ModbusFrame in its three framings, Tcp, Rtu and Bare, as request and as answer. Frames
 * are either filled through their setters, written out and compared as hex text, or parsed from
 * fixed bytes and then asked for their fields and the read result. The table test joins the two
 * ways: what one frame writes, a second one parses and writes again. Which fields a frame carries
 * depends on its function code and its regime, so a frame that reads must be built with the regime
 * of the bytes it is given.
 */
#include "harrowind/frames/modbusframe.h"
#include "harrowind/tests/framebytes.h"

#include <gtest/gtest.h>

using Korvex::ModbusFrame;

namespace {

struct SerialiseCase
{
    const char *what;
    uint8_t function;
    int protocol;
    int regime;
    uint16_t address;
    // Stays 0 in the rows for functions 5 and 6: their frames carry an address and two data bytes,
    // but no quantity.
    uint16_t quantity;
    std::vector<uint8_t> data;
    // Compared as text with what frameHex gives, so the digits must be lower case with one space
    // between bytes.
    const char *hex;
};

ModbusFrame makeFrame(const SerialiseCase &c)
{
    ModbusFrame f(c.function, c.protocol, c.regime);
    f.setStation(1);
    f.setAddress(c.address);
    f.setQuantity(c.quantity);
    // Rows without data leave the frame's data as the constructor and setQuantity made it.
    if (!c.data.empty())
        f.setData(c.data);
    return f;
}

TEST(ModbusFrameTest, SerialiseTable)
{
    // The Tcp length field counts from the station byte on: a read request has 1 + 1 + 2 + 2 = 6,
    // and the write of two registers has 1 + 1 + 2 + 2 + 1 + 4 = 11 (0b), where the extra 1 is the
    // byte count. Rtu rows end in the CRC, low byte first. Ten coils take two data bytes, the
    // second partly used.
    const SerialiseCase cases[] = {
        {"tcp read input", 4, ModbusFrame::Tcp, ModbusFrame::Request, 16, 2, {},
         "00 00 00 00 00 06 01 04 00 10 00 02"},
        {"rtu read holding", 3, ModbusFrame::Rtu, ModbusFrame::Request, 0, 10, {},
         "01 03 00 00 00 0a c5 cd"},
        {"bare read coils", 1, ModbusFrame::Bare, ModbusFrame::Request, 19, 37, {},
         "01 01 00 13 00 25"},
        {"rtu write register", 6, ModbusFrame::Rtu, ModbusFrame::Request, 1, 0, {0x00, 0x03},
         "01 06 00 01 00 03 98 0b"},
        {"tcp write coil", 5, ModbusFrame::Tcp, ModbusFrame::Request, 172, 0, {0xff, 0x00},
         "00 00 00 00 00 06 01 05 00 ac ff 00"},
        {"tcp write registers", 16, ModbusFrame::Tcp, ModbusFrame::Request, 1, 2,
         {0x00, 0x0a, 0x01, 0x02}, "00 00 00 00 00 0b 01 10 00 01 00 02 04 00 0a 01 02"},
        {"bare write coils", 15, ModbusFrame::Bare, ModbusFrame::Request, 19, 10, {0xcd, 0x01},
         "01 0f 00 13 00 0a 02 cd 01"},
        {"tcp read input answer", 4, ModbusFrame::Tcp, ModbusFrame::Answer, 0, 2,
         {0x00, 0x0a, 0x00, 0x0b}, "00 00 00 00 00 07 01 04 04 00 0a 00 0b"},
        {"bare write registers answer", 16, ModbusFrame::Bare, ModbusFrame::Answer, 1, 2, {},
         "01 10 00 01 00 02"},
        {"bare read coils answer", 1, ModbusFrame::Bare, ModbusFrame::Answer, 0, 10, {0xcd, 0x01},
         "01 01 02 cd 01"},
    };
    for (const SerialiseCase &c : cases) {
        ModbusFrame f = makeFrame(c);
        EXPECT_EQ(frameHex(f), c.hex) << c.what;
        // frameSize is worked out without writing, so it has to agree with the bytes really
        // written in each framing.
        EXPECT_EQ(int(frameBytes(f).size()), f.frameSize()) << c.what;

        // Parsed back by a frame of the same kind, then written again.
        ModbusFrame back(0, c.protocol, c.regime);
        // The second frame starts with function 0, so the function checked next can have come only
        // from the parsed bytes.
        EXPECT_EQ(parseInto(back, frameBytes(f)), ModbusFrame::ReadComplete) << c.what;
        EXPECT_EQ(back.function(), c.function) << c.what;
        EXPECT_EQ(frameHex(back), c.hex) << c.what;
    }
}

TEST(ModbusFrameTest, TcpAnswerWordsAndIncompleteCut)
{
    ModbusFrame a(4, ModbusFrame::Tcp, ModbusFrame::Answer);
    const std::vector<char> bytes = hexBytes("00 00 00 00 00 07 01 04 04 00 0A 00 0B");
    ASSERT_EQ(parseInto(a, bytes), ModbusFrame::ReadComplete);
    EXPECT_EQ(a.data(), (std::vector<uint8_t>{0x00, 0x0a, 0x00, 0x0b}));
    ByteStream &words = a.dataReader();
    EXPECT_EQ(words.readU16(), 10);
    EXPECT_EQ(words.readU16(), 11);
    // A third read runs past the four data bytes. The reader reports that through failed(), which
    // a caller has to ask for after reading.
    words.readU16();
    EXPECT_TRUE(words.failed());

    // The cuts fall at nothing at all, inside the length field, right after the byte count (6
    // header bytes, station, function, count) and one byte before the end.
    for (size_t cut : {size_t(0), size_t(5), size_t(9), size_t(12)}) {
        ModbusFrame b(4, ModbusFrame::Tcp, ModbusFrame::Answer);
        EXPECT_EQ(parseInto(b, std::vector<char>(bytes.begin(), bytes.begin() + long(cut))),
                  ModbusFrame::ReadIncomplete) << cut;
    }
    // The header's length covers more than arrived: the bytes that are there
    // would make a whole answer, but the rest of this frame is still due.
    for (const char *longer : {"00 00 00 00 00 08 01 04 04 00 0A 00 0B",
                               "00 00 00 00 FF FF 01 04 04 00 0A 00 0B"}) {
        // Seven bytes follow the length field here. A length of 08 leaves one byte due, and FF FF
        // leaves 65535 - 7 = 65528.
        ModbusFrame d(4, ModbusFrame::Tcp, ModbusFrame::Answer);
        EXPECT_EQ(parseInto(d, hexBytes(longer)), ModbusFrame::ReadIncomplete) << longer;
    }
    // Cut right after the byte count, length field adjusted: incomplete too.
    ModbusFrame c(4, ModbusFrame::Bare, ModbusFrame::Answer);
    // A bare frame has no length in front, so the byte count 04 is what shows that four data bytes
    // are still to come.
    EXPECT_EQ(parseInto(c, hexBytes("01 04 04")), ModbusFrame::ReadIncomplete);
}

TEST(ModbusFrameTest, RtuCrc)
{
    const std::vector<char> good = hexBytes("01 03 00 00 00 0a c5 cd");
    // One frame takes all four parses, so the result of an earlier read must not colour a later
    // one.
    ModbusFrame f(3, ModbusFrame::Rtu, ModbusFrame::Request);
    EXPECT_EQ(parseInto(f, good), ModbusFrame::ReadComplete);
    EXPECT_EQ(f.quantity(), 10);

    std::vector<char> wrong = good;
    // Only the last CRC byte changes. A frame of full length with a wrong CRC is broken, while one
    // that lacks one or both CRC bytes is incomplete, so a reader can tell giving up from reading
    // on.
    wrong[7] = char(0xce);
    EXPECT_EQ(parseInto(f, wrong), ModbusFrame::ReadBroken);
    EXPECT_EQ(parseInto(f, std::vector<char>(good.begin(), good.end() - 2)),
              ModbusFrame::ReadIncomplete);
    EXPECT_EQ(parseInto(f, std::vector<char>(good.begin(), good.end() - 1)),
              ModbusFrame::ReadIncomplete);
}

TEST(ModbusFrameTest, RtuCrcCoversTheFrameOnly)
{
    // A frame written after other bytes of the same buffer.
    std::vector<char> v;
    ByteBuffer buffer(&v);
    ByteStream out(&buffer, ByteStream::BigEndian);
    // The third byte equals the station number that follows. A CRC begun at the start of the
    // buffer instead of the start of the frame would not come out as c5 cd, the value the same
    // request has in the table above.
    out.put8(0x55).put8(0xaa).put8(0x01);
    ModbusFrame f(3, ModbusFrame::Rtu, ModbusFrame::Request);
    f.setStation(1);
    f.setQuantity(10);
    f.writeToByteStream(out);
    // The write offset, not the size of the vector, tells how many bytes were written.
    v.resize(size_t(buffer.writeOffset()));
    EXPECT_EQ(QByteArray(v.data(), int(v.size())).toHex(' '), "55 aa 01 01 03 00 00 00 0a c5 cd");

    // And read from the middle of a buffer.
    ByteBuffer in(v.data(), v.data() + v.size());
    ByteStream stream(&in, ByteStream::BigEndian);
    stream.skip(3);
    ModbusFrame g(3, ModbusFrame::Rtu, ModbusFrame::Request);
    EXPECT_EQ(g.readFromByteStream(stream), ModbusFrame::ReadComplete);
    // The read takes exactly the eight bytes of the frame, CRC included, and leaves nothing for
    // the next reader.
    EXPECT_EQ(in.readable(), 0);
}

// An exception answer sets the top bit of the function, 0x04 | 0x80 = 0x84, and carries one error
// code in place of byte count and data.
TEST(ModbusFrameTest, ExceptionAnswer)
{
    ModbusFrame f(4, ModbusFrame::Bare, ModbusFrame::Answer);
    ASSERT_EQ(parseInto(f, hexBytes("01 84 02")), ModbusFrame::ReadComplete);
    EXPECT_EQ(f.function(), 0x84);
    EXPECT_EQ(f.errorCode(), 2);
    EXPECT_EQ(f.dataSize(), 0);
    EXPECT_TRUE(f.hasErrorCode());

    ModbusFrame r(4, ModbusFrame::Rtu, ModbusFrame::Answer);
    r.setStation(1);
    // Setting an error code also turns the function into its exception form, so the caller doesn't
    // set that bit itself.
    r.setErrorCode(2);
    EXPECT_EQ(r.function(), 0x84);
    EXPECT_EQ(frameHex(r), "01 84 02 c2 c1");
    ModbusFrame back(4, ModbusFrame::Rtu, ModbusFrame::Answer);
    EXPECT_EQ(parseInto(back, frameBytes(r)), ModbusFrame::ReadComplete);
    EXPECT_EQ(back.errorCode(), 2);
}

TEST(ModbusFrameTest, LayoutByFunction)
{
    // Regime 0 rows are requests and regime 1 rows answers. The types sort by function:
    // addressType 1 to 4 for functions 1 to 4 and 5 for an unknown one, sizeType 1 for bits and 2
    // for registers, queryType 1 for reads and 2 for writes, with 3 in both for an unknown
    // function. A write shares the address type of the table it writes to, so 5 and 15 go with 1,
    // and 6 and 16 with 3.
    struct Case { uint8_t f; int regime; int addressType, sizeType, queryType;
                  bool address, quantity, fixed, data, error; };
    // In the last row 0x83 is sorted like function 3, without its top bit, yet it has only an
    // error code. Functions 15 and 16 send data in the request and get back address and quantity
    // alone.
    const Case cases[] = {
        {1, 0, 1, 1, 1, true, true, false, false, false},
        {1, 1, 1, 1, 1, false, false, false, true, false},
        {2, 0, 2, 1, 1, true, true, false, false, false},
        {3, 1, 3, 2, 1, false, false, false, true, false},
        {4, 0, 4, 2, 1, true, true, false, false, false},
        {5, 0, 1, 1, 2, true, false, true, false, false},
        {5, 1, 1, 1, 2, true, false, true, false, false},
        {6, 1, 3, 2, 2, true, false, true, false, false},
        {15, 0, 1, 1, 2, true, true, false, true, false},
        {15, 1, 1, 1, 2, true, true, false, false, false},
        {16, 0, 3, 2, 2, true, true, false, true, false},
        {16, 1, 3, 2, 2, true, true, false, false, false},
        {7, 0, 5, 3, 3, true, false, false, false, false},
        {7, 1, 5, 3, 3, false, false, false, false, false},
        {0x83, 1, 3, 2, 1, false, false, false, false, true},
    };
    for (const Case &c : cases) {
        ModbusFrame f(c.f, ModbusFrame::Bare, c.regime);
        EXPECT_EQ(f.addressType(), c.addressType) << int(c.f) << "/" << c.regime;
        EXPECT_EQ(f.sizeType(), c.sizeType) << int(c.f) << "/" << c.regime;
        EXPECT_EQ(f.queryType(), c.queryType) << int(c.f) << "/" << c.regime;
        EXPECT_EQ(f.hasAddress(), c.address) << int(c.f) << "/" << c.regime;
        EXPECT_EQ(f.hasQuantity(), c.quantity) << int(c.f) << "/" << c.regime;
        EXPECT_EQ(f.hasFixedData(), c.fixed) << int(c.f) << "/" << c.regime;
        EXPECT_EQ(f.hasData(), c.data) << int(c.f) << "/" << c.regime;
        EXPECT_EQ(f.hasErrorCode(), c.error) << int(c.f) << "/" << c.regime;
    }
}

TEST(ModbusFrameTest, SizesAndQuantity)
{
    ModbusFrame bits(1, ModbusFrame::Tcp, ModbusFrame::Answer);
    // Nine bits round up to two bytes. The answer is then function, byte count and data, 1 + 1 + 2
    // = 4, and Tcp puts seven bytes in front, the station among them.
    bits.setQuantity(9);
    EXPECT_EQ(bits.dataSize(), 2);
    EXPECT_EQ(bits.pduSize(), 1 + 1 + 2);
    EXPECT_EQ(bits.frameSize(), 4 + 7);
    ModbusFrame words(3, ModbusFrame::Rtu, ModbusFrame::Answer);
    words.setQuantity(3);
    EXPECT_EQ(words.dataSize(), 6);
    // Three registers make 1 + 1 + 6 = 8 bytes, and Rtu adds the station and two CRC bytes.
    EXPECT_EQ(words.frameSize(), 8 + 3);
    ModbusFrame req(3, ModbusFrame::Bare, ModbusFrame::Request);
    EXPECT_EQ(req.frameSize(), 5 + 1);

    req.setAddress(100);
    // The end address is inclusive: 100 to 224 is 224 - 100 + 1 = 125 registers, just at the
    // limit. With 225 it would be 126, which is refused and leaves the quantity as it was.
    EXPECT_TRUE(req.setEndAddress(224, 125, 2000));
    EXPECT_EQ(req.quantity(), 125);
    EXPECT_FALSE(req.setEndAddress(225, 125, 2000));
    EXPECT_EQ(req.quantity(), 125);
    ModbusFrame coils(1, ModbusFrame::Bare, ModbusFrame::Request);
    coils.setAddress(0);
    // The same two limits are passed for coils, and here the second one counts: 0 to 1999 is 2000
    // coils. The frame picks the limit by its function.
    EXPECT_TRUE(coils.setEndAddress(1999, 125, 2000));
    EXPECT_FALSE(coils.setEndAddress(2000, 125, 2000));
}

TEST(ModbusFrameTest, BitsAndDataBytes)
{
    ModbusFrame f(1, ModbusFrame::Bare, ModbusFrame::Answer);
    f.setData({0x00, 0x00});
    bool v = true;
    // Bits count from the lowest bit of the first byte: bit 9 is byte 9 / 8 = 1, bit 9 % 8 = 1,
    // hence 0x02.
    EXPECT_TRUE(f.setBit(9, true));
    EXPECT_EQ(f.data(), (std::vector<uint8_t>{0x00, 0x02}));
    EXPECT_TRUE(f.getBit(9, v));
    EXPECT_TRUE(v);
    EXPECT_TRUE(f.setBit(9, false));
    EXPECT_EQ(f.data(), (std::vector<uint8_t>{0x00, 0x00}));
    // Two bytes hold bits 0 to 15. An index outside them, negative ones included, is refused and
    // not clamped.
    EXPECT_FALSE(f.getBit(16, v));
    EXPECT_FALSE(f.setBit(16, true));
    EXPECT_FALSE(f.getBit(-1, v));

    EXPECT_NE(f.dataBytes(0, 2), nullptr);
    // Offset 1 with length 2 would end at byte 3 of 2. An empty range gives null as well, so null
    // doesn't always mean out of range.
    EXPECT_EQ(f.dataBytes(1, 2), nullptr);
    EXPECT_EQ(f.dataBytes(0, 0), nullptr);
}

TEST(ModbusFrameTest, DescribeNamesTheFields)
{
    ModbusFrame f(4, ModbusFrame::Tcp, ModbusFrame::Answer);
    f.setData({1, 2});
    const std::string d = f.describe();
    // Only the presence of each label is checked, so their order and the creation time may vary.
    for (const char *label : {"created:", " stationAddress:", "function:4", "pduHasData:1",
                              "data:(1,2)"})
        EXPECT_NE(d.find(label), std::string::npos) << label;
}

} // namespace
