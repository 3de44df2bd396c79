#include "plimsor/tagsplice.h"

#include "core/io/bytestream.h"

#include <cstdint>

namespace {

constexpr std::size_t kHeader = 8;

} // namespace

std::optional<std::vector<char>> spliceOutTag(const std::vector<char> &file,
                                              const std::vector<std::uint64_t> &offsets,
                                              std::size_t index)
{
    if (offsets.size() < 2 || index + 1 >= offsets.size() || file.size() < kHeader
        || offsets.back() > file.size())
        return std::nullopt;
    return spliceOutRange(file, std::size_t(offsets[index]), std::size_t(offsets[index + 1]),
                          std::uint32_t(offsets.size() - 2));
}

std::optional<std::vector<char>> spliceOutRange(const std::vector<char> &file, std::size_t cutFrom,
                                                std::size_t cutTo, std::uint32_t tagsLeft)
{
    if (cutFrom < kHeader || cutTo < cutFrom || cutTo > file.size())
        return std::nullopt;

    const std::uint64_t body = file.size() - kHeader - (cutTo - cutFrom);
    if (body > UINT32_MAX)
        return std::nullopt;

    std::vector<char> out;
    out.reserve(std::size_t(kHeader + body));
    out.insert(out.end(), file.begin(), file.begin() + cutFrom);
    out.insert(out.end(), file.begin() + cutTo, file.end());
    ByteBuffer buffer(&out);
    ByteStream header(&buffer, ByteStream::BigEndian);
    header.patch32(std::uint32_t(body), 0);
    header.patch32(tagsLeft, 4);
    return out;
}
