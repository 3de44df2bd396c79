// Fuzzes Orlanthe's reading of tag values: any bytes taken as a TagsUpdate
// message from the tag server. Every tag that parses converts to a TTag
// whose declared type follows the type code and whose value has that type
// or none; converted back, its text is well-formed UTF-8 and reads to the
// same value again, and the message built from it parses back.

#include "orlanthe/proto/Korvex.pb.h"
#include "orlanthe/protocol/tagvalueconversions.h"
#include "orlanthe/protocol/utf8repair.h"

#include <google/protobuf/stubs/logging.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace proto = ::korvex::scadaserver::proto;

namespace {

void check(bool ok, const char *what, const std::string &text = std::string())
{
    if (!ok) {
        std::fprintf(stderr, "tag conversion broken: %s [%s]\n", what, text.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The parser logs every text field of ill-formed UTF-8 it refuses.
    google::protobuf::SetLogHandler(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    proto::TagsUpdate update;
    if (!update.ParseFromArray(data, static_cast<int>(size)))
        return 0;
    proto::TagsUpdate sent;
    for (const proto::TagValue &in : update.tags()) {
        Korvex::TTag tag;
        Korvex::tagValueToTTag(in, tag);
        const ScriptVariantType code = Korvex::variantTagOf(in.type());
        check(tag.valueType == std::uint32_t(code), "declared type");
        check(tag.value.type() == code || tag.value.type() == SVT_UNDEFINED, "value type", in.value());
        check(tag.time.invalid == (in.timestamp_us() <= 0 || in.time_invalid()), "time flag");

        proto::TagValue &out = *sent.add_tags();
        Korvex::tTagToTagValue(tag, out);
        check(Korvex::isWellFormedUtf8(out.value()), "text not UTF-8", out.value());
        // The text written reads back to the value it was written from.
        Korvex::TTag again;
        Korvex::tagValueToTTag(out, again);
        check(again.value.type() == tag.value.type(), "type after a round trip", out.value());
        check(Korvex::variantToTagText(again.value) == out.value(), "text after a round trip", out.value());
        check(again.uid == tag.uid && again.quality == tag.quality, "uid or quality after a round trip");
    }
    std::string bytes;
    check(sent.SerializeToString(&bytes), "message not written");
    proto::TagsUpdate back;
    check(back.ParseFromString(bytes) && back.tags_size() == sent.tags_size(), "message not read back");
    return 0;
}
