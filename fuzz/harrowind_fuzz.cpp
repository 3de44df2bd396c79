// The first byte chooses the reader; the rest is the file or frame. A frame
// that reads must write bytes that read back to the same fields and write
// the same bytes again; record files that read must give their COMTRADE
// text.
#include "harrowind/frames/framecodec.h"
#include "harrowind/frames/modbusframe.h"
#include "harrowind/frames/spaframe.h"
#include "harrowind/record/indextable.h"
#include "harrowind/record/recordconfig.h"
#include "harrowind/record/recorddata.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "round trip broken: %s\n", what);
    std::abort();
}

auto fields(const Korvex::ModbusFrame &f)
{
    return std::make_tuple(f.station(), f.function(), f.errorCode(), f.address(), f.quantity(),
                           f.transactionNumber(), f.addressType(), f.sizeType(), f.queryType(),
                           f.hasAddress(), f.hasQuantity(), f.hasFixedData(), f.hasData(),
                           f.hasErrorCode(), f.data());
}

auto fields(const Korvex::SpaFrame &f)
{
    return std::make_tuple(f.messageType(), f.dataCategory(), f.slaveNumber(), f.channelFrom(),
                           f.channelTo(), f.dataNumberFrom(), f.dataNumberTo(), f.dataValues(),
                           f.checksum());
}

// Read, write, read the written bytes into a fresh frame and write again:
// both reads give the same fields and both writes the same bytes.
template <typename Frame>
void roundTrip(Frame &first, Frame &second, const std::vector<char> &bytes)
{
    if (FrameCodec::fromBytes(first, bytes) != 0)
        return;
    const std::vector<char> written = FrameCodec::toBytes(first);
    if (FrameCodec::fromBytes(second, written) != 0)
        fail("written frame does not read");
    if (fields(first) != fields(second))
        fail("fields differ after a write and a read");
    if (FrameCodec::toBytes(second) != written)
        fail("second write differs");
}

void records(uint8_t choice, const std::vector<char> &bytes)
{
    switch (choice % 3) {
    case 0: {
        RecordConfig c;
        c.init(8, 32);
        if (c.parse(bytes))
            (void)c.cfgText(10, "s", "t", 416.6);
        break;
    }
    case 1: {
        IndexTable index;
        index.parse(bytes);
        (void)index.text();
        break;
    }
    default: {
        // Analog file, then the same bytes as discrete changes.
        RecordData d;
        d.init(8, 32, 48);
        if (d.parseAnalog(bytes) && d.parseDiscretes(bytes)) {
            std::vector<char> out;
            d.appendDatText(out, QVector<bool>(8, true));
        }
        break;
    }
    }
}

// A config file followed by an analog file and a discrete file, each after
// a 4-byte big-endian length: the whole record as the reader writes it.
void wholeRecord(const std::vector<char> &bytes)
{
    std::vector<std::vector<char>> parts;
    size_t at = 0;
    while (parts.size() < 3 && at + 4 <= bytes.size()) {
        const size_t length = size_t(uint8_t(bytes[at])) << 24 | size_t(uint8_t(bytes[at + 1])) << 16 |
                              size_t(uint8_t(bytes[at + 2])) << 8 | size_t(uint8_t(bytes[at + 3]));
        at += 4;
        const size_t take = std::min(length, bytes.size() - at);
        parts.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + take));
        at += take;
    }
    if (parts.size() < 3)
        return;
    RecordConfig c;
    c.init(8, 32);
    if (!c.parse(parts[0]))
        return;
    RecordData d;
    d.init(c.analogCount, c.discreteCount, 48);
    if (!d.parseAnalog(parts[1]))
        return;
    d.parseDiscretes(parts[2]);
    (void)c.cfgText(d.sampleCount, "01/02/2020,03:04:05.000000", "01/02/2020,03:04:05.000000", d.step);
    std::vector<char> dat;
    d.appendDatText(dat, c.enabled);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool silenced = (qInstallMessageHandler(quiet), true);
    (void)silenced;
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    const std::vector<char> bytes(reinterpret_cast<const char *>(data) + 1,
                                  reinterpret_cast<const char *>(data) + size);
    switch (choice % 4) {
    case 0:
        records(choice >> 2, bytes);
        break;
    case 1: {
        const int protocol = (choice >> 2) % 3;
        const int regime = (choice >> 4) & 1;
        Korvex::ModbusFrame f(0, protocol, regime);
        Korvex::ModbusFrame g(0, protocol, regime);
        roundTrip(f, g, bytes);
        bool bit = false;
        f.getBit(int(choice >> 5), bit);
        break;
    }
    case 2: {
        Korvex::SpaFrame f((choice >> 2) & 1);
        Korvex::SpaFrame g((choice >> 2) & 1);
        roundTrip(f, g, bytes);
        break;
    }
    default:
        wholeRecord(bytes);
        break;
    }
    return 0;
}
