/*
 * Removes a byte range from a state file image and patches the header to match. The copying form
 * turns a tag index into a range and hands it to the in-place form, which does all the moving and
 * patching.
 */
#include "plimsor/tagsplice.h"

#include "core/io/bytestream.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kHeader = 8;

} // namespace

std::optional<std::vector<char>> spliceOutTag(const std::vector<char> &file,
                                              const std::vector<std::uint64_t> &offsets,
                                              std::size_t index)
{
    // offsets holds each tag's start plus the end of the last tag, so two tags give three entries
    // and one tag is left after the cut.
    if (offsets.size() < 2 || index + 1 >= offsets.size() || file.size() < kHeader
        || offsets.back() > file.size())
        return std::nullopt;
    std::vector<char> out = file;
    const std::size_t size = spliceOutRange(out.data(), out.size(), std::size_t(offsets[index]),
                                            std::size_t(offsets[index + 1]), std::uint32_t(offsets.size() - 2));
    if (size == 0)
        return std::nullopt;
    out.resize(size);
    return out;
}

std::size_t spliceOutRange(char *data, std::size_t size, std::size_t cutFrom, std::size_t cutTo,
                           std::uint32_t tagsLeft)
{
    if (cutFrom < kHeader || cutTo < cutFrom || cutTo > size)
        return 0;
    // With 46 bytes and a cut of [8, 27), the body is 46 - 8 - 19 = 19 and the result 27 bytes.
    // Tested before the move, so a refusal leaves data untouched.
    const std::uint64_t body = size - kHeader - (cutTo - cutFrom);
    if (body > UINT32_MAX)
        return 0;
    // Source and destination may overlap, which memcpy() does not allow.
    std::memmove(data + cutFrom, data + cutTo, size - cutTo);
    ByteBuffer buffer(data, data + kHeader);
    ByteStream header(&buffer, ByteStream::BigEndian);
    header.patch32(std::uint32_t(body), 0);
    header.patch32(tagsLeft, 4);
    return std::size_t(kHeader + body);
}
