// The first byte chooses the reader; the rest is the file or frame.
#include "harrowind/frames/framecodec.h"
#include "harrowind/frames/modbusframe.h"
#include "harrowind/frames/spaframe.h"
#include "harrowind/record/indextable.h"
#include "harrowind/record/recordconfig.h"
#include "harrowind/record/recorddata.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

void parseFrame(Korvex::SocketFrame &frame, const std::vector<char> &bytes)
{
    if (FrameCodec::fromBytes(frame, bytes) == 0)
        (void)FrameCodec::toBytes(frame);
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
    switch (choice % 6) {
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
    case 2: {
        // Analog file, then the same bytes as discrete changes.
        RecordData d;
        d.init(8, 32, 48);
        if (d.parseAnalog(bytes) && d.parseDiscretes(bytes)) {
            std::vector<char> out;
            d.appendDatText(out, QVector<bool>(8, true));
        }
        break;
    }
    case 3:
    case 4: {
        Korvex::ModbusFrame f(0, (choice >> 3) % 3, (choice >> 5) & 1);
        parseFrame(f, bytes);
        bool bit = false;
        f.getBit(int(choice), bit);
        break;
    }
    default: {
        Korvex::SpaFrame f((choice >> 3) & 1);
        parseFrame(f, bytes);
        break;
    }
    }
    return 0;
}
