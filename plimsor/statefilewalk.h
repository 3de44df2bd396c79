#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

class ChunkedText;

// Walks a whole state file's bytes tag by tag, straight from the bytes to the
// listing's text: numbers and texts build no value object, only arrays, maps
// and the rare kinds go through the value decoder. A million tags take
// one pass to check and one to list.
//
// It vouches only for files it fully understands: whenever walk() says no,
// the file is one the full frame decoder refuses too, and the caller takes
// that decoder's path for its diagnostics.
class StateFileWalk
{
public:
    // The bytes must outlive the walk.
    StateFileWalk(const char *data, std::size_t size);

    // Whether the walk vouches for the file; lists nothing.
    bool check() { return walk(nullptr); }

    // Goes over every tag. With out set, writes the listing there in big
    // pieces, and when removing, notes the last tag whose UID is wanted.
    // False for a file the walk does not vouch for (broken, bytes after the
    // last tag); nothing has then been written to out only if an earlier
    // walk without out said yes.
    bool walk(std::ostream *out, bool removing = false, std::uint32_t wanted = 0);

    // After a walk with out that returned true: the noted tag's index
    // (SIZE_MAX for none) and its bytes [cutFrom, cutTo) in the file.
    std::size_t found() const { return m_found; }
    std::size_t cutFrom() const { return m_cutFrom; }
    std::size_t cutTo() const { return m_cutTo; }
    std::uint32_t count() const { return m_count; }

private:
    // Adds the value's text to listing unless it is null.
    bool value(ChunkedText *listing);

    const char *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    std::size_t m_found = SIZE_MAX;
    std::size_t m_cutFrom = 0;
    std::size_t m_cutTo = 0;
    std::uint32_t m_count = 0;
};
