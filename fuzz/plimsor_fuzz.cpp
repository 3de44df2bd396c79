// Feeds arbitrary bytes to the state file reader as Plimsor does: decode,
// list every value, cut a tag out and decode the result again.
#include "core/io/bytestream.h"
#include "plimsor/tagsplice.h"
#include "plimsor/tagsyncframe.h"
#include "plimsor/valuetext.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

int decode(Korvex::TagsyncFrame &frame, const std::vector<char> &bytes)
{
    ByteBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    ByteStream stream(&buffer, ByteStream::BigEndian);
    return frame.readFromByteStream(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::vector<char> bytes(data, data + size);
    Korvex::TagsyncFrame frame;
    if (bytes.empty() || decode(frame, bytes) != 0)
        return 0;
    std::size_t textBytes = 0;
    for (const Korvex::TTag &tag : frame.tags())
        textBytes += tagValueText(tag.value).size();
    (void)textBytes;
    if (frame.tags().empty())
        return 0;

    // Cutting out a tag must leave a file that decodes to the other tags.
    const std::size_t index = frame.tags().size() / 2;
    const auto spliced = spliceOutTag(bytes, frame.tagOffsets(), index);
    if (!spliced)
        std::abort();
    Korvex::TagsyncFrame back;
    if (decode(back, *spliced) != 0 || back.tags().size() != frame.tags().size() - 1)
        std::abort();
    for (std::size_t i = 0; i < back.tags().size(); ++i)
        if (back.tags()[i].uid != frame.tags()[i < index ? i : i + 1].uid)
            std::abort();
    return 0;
}
