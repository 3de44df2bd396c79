#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Cuts one tag out of a state file's bytes. The other tags and whatever
// follows the last tag keep their bytes exactly as they were, including what
// a decode and encode would not give back (string terminators, repeated map
// members, unknown type bytes). The header gets the tag count less one and
// the body length of the result. For a file whose bytes a decode and encode
// reproduce, the result equals the encoding of the frame without that tag.
//
// `offsets` are TagsyncFrame::tagOffsets() of the frame read from the start
// of `file`. Nothing when index is out of range or the result's body would
// not fit its 32-bit length field.
std::optional<std::vector<char>> spliceOutTag(const std::vector<char> &file,
                                              const std::vector<std::uint64_t> &offsets,
                                              std::size_t index);

// As spliceOutTag(), in place, for the tag at bytes [cutFrom, cutTo) of the
// size bytes at data, with tagsLeft tags in the result: what follows the tag
// moves down. Returns the result's size, or 0 (nothing changed) when the
// range is not inside the tags or the body would not fit its 32-bit length
// field.
std::size_t spliceOutRange(char *data, std::size_t size, std::size_t cutFrom, std::size_t cutTo,
                           std::uint32_t tagsLeft);
