// Fuzzes Brenmoor's conversions of received records with CDR-encoded bytes,
// as a server's reply carries them: the first byte picks what the rest
// holds (a tag value, a message item, a sequence of tag values, or a value
// code and an any) and its top bit the byte order (set: little-endian).
// A stream the ORB refuses ends with its exception; one it reads must
// convert without a crash, and every converted value carries the tag its
// code names.

#include "brenmoor/anytoscriptvariant.h"
#include "brenmoor/recordconversion.h"

#include <omniORB4/CORBA.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// The tag the conversion gives a value of that code.
bool tagMatchesCode(const ScriptVariant &v, CORBA::Octet code)
{
    const bool known = code <= 10 || code == 12;
    return v.type() == (known ? static_cast<ScriptVariantType>(code) : SVT_UNDEFINED);
}

void convertTags(const KORVEX_ORB::SeqTagsValue &values)
{
    for (CORBA::ULong i = 0; i < values.length(); ++i) {
        Korvex::TTag tag;
        Korvex::convertTagsValue(values[i], tag);
        check(tagMatchesCode(tag.value, values[i].valueType));
        check(tag.uid == values[i].uid && tag.quality == values[i].quality);
        (void)tag.value.toString();
    }
}

void convertMessage(const KORVEX_ORB::MessageItem &item)
{
    Korvex::CMessageBase message;
    Korvex::convertMessageItem(item, message);
    check(message.params.size() <= item.params.length());
    std::size_t kept = 0;
    for (CORBA::ULong i = 0; i < item.params.length(); ++i) {
        const char *name = item.params[i].name;
        if (!name || !*name)
            continue;
        check(tagMatchesCode(message.params[kept].second, item.params[i].valueType));
        ++kept;
    }
    check(kept == message.params.size());
}

// Walks the CDR layout the ORB is about to read and tells whether every
// any in it holds a basic type (the kinds the conversions read). The ORB's
// own reading of other type codes sizes its buffers from the stream
// unchecked, and none of that is this library's code, so such inputs stop
// here. Bytes that end before an any pass: the ORB refuses them itself.
class Layout
{
public:
    Layout(const std::uint8_t *data, std::size_t size, bool swap) : data_(data), size_(size), swap_(swap) {}

    bool tagsValue()
    {
        return !(skip(8, 8) && skip(1, 1) && skip(4, 4) && skip(2, 2) && skip(1, 1) && skip(1, 1)) || any();
    }
    bool tagsValues()
    {
        std::uint32_t n = 0;
        if (!ulong(n))
            return true;
        for (std::uint32_t i = 0; i < n && !ended_; ++i)
            if (!tagsValue())
                return false;
        return true;
    }
    bool messageItem()
    {
        std::uint32_t n = 0;
        if (!(skip(4, 4) && skip(4, 4) && skip(8, 8) && skip(8, 8) && ulong(n)))
            return true;
        for (std::uint32_t i = 0; i < n && !ended_; ++i) {
            std::uint32_t length = 0;
            if (!ulong(length) || !skip(length, 1) || !skip(1, 1))
                return true;
            if (!any())
                return false;
        }
        return true;
    }
    bool codeAndAny() { return !skip(1, 1) || any(); }

private:
    // False only when the bytes end; ended_ then says so.
    bool skip(std::uint64_t n, std::size_t align)
    {
        pos_ = (pos_ + align - 1) / align * align;
        if (pos_ + n > size_) {
            ended_ = true;
            return false;
        }
        pos_ += n;
        return true;
    }
    bool ulong(std::uint32_t &v)
    {
        if (!skip(4, 4))
            return false;
        std::uint32_t x;
        std::memcpy(&x, data_ + pos_ - 4, 4);
        v = swap_ ? __builtin_bswap32(x) : x;
        return true;
    }
    // The any's type code and value; false for a kind other than a basic
    // type, and for an any the bytes end inside (the ORB leaks the type
    // code it was reading then).
    bool any()
    {
        std::uint32_t kind = 0;
        if (!ulong(kind))
            return false;
        static const std::uint8_t sizes[] = {0, 0, 2, 4, 2, 4, 4, 8, 1, 1, 1};
        if (kind < sizeof sizes)
            return skip(sizes[kind], sizes[kind] ? sizes[kind] : 1);
        if (kind == 23 || kind == 24)
            return skip(8, 8);
        if (kind == 18) {
            std::uint32_t bound = 0, length = 0;
            return ulong(bound) && ulong(length) && skip(length, 1);
        }
        return false;
    }

    const std::uint8_t *data_;
    std::size_t size_;
    bool swap_;
    std::size_t pos_ = 0;
    bool ended_ = false;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The ORB's set-up gives streams their native code sets, which texts
    // are read with; nothing is listened on or connected.
    int argc = 1;
    char name[] = "brenmoor_cdr_fuzz";
    char *argv[] = {name, nullptr};
    CORBA::ORB_init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    // The stream reads in place; an aligned copy keeps its alignment rules
    // those of a received buffer.
    std::vector<std::uint64_t> buffer((size - 1) / 8 + 1);
    std::memcpy(buffer.data(), data + 1, size - 1);
    cdrMemoryStream stream(buffer.data(), size - 1);
    // The flag names the sender's byte order, as a message header does.
    const bool littleEndian = (mode & 0x80) != 0;
    stream.setByteSwapFlag(littleEndian);
    Layout layout(data + 1, size - 1, littleEndian != (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__));
    const bool basic = (mode & 3) == 0 ? layout.tagsValue()
                       : (mode & 3) == 1 ? layout.messageItem()
                       : (mode & 3) == 2 ? layout.tagsValues()
                                         : layout.codeAndAny();
    if (!basic)
        return 0;
    try {
        switch (mode & 3) {
        case 0: {
            KORVEX_ORB::SeqTagsValue one;
            one.length(1);
            one[0] <<= stream;
            convertTags(one);
            break;
        }
        case 1: {
            KORVEX_ORB::MessageItem item;
            item <<= stream;
            convertMessage(item);
            break;
        }
        case 2: {
            KORVEX_ORB::SeqTagsValue values;
            values <<= stream;
            convertTags(values);
            break;
        }
        default: {
            const CORBA::Octet code = stream.unmarshalOctet();
            CORBA::Any any;
            any <<= stream;
            const ScriptVariant v = Korvex::anyToScriptVariant(code, any);
            check(tagMatchesCode(v, code));
            (void)v.toString();
            break;
        }
        }
    } catch (const CORBA::SystemException &) {
        // The ORB refused the bytes, as it refuses a damaged reply.
    }
    return 0;
}
