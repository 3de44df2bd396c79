#pragma once

#include <cstddef>
#include <string>

// A regular file's bytes in memory, read in one go into memory the kernel may
// back with large pages: filling megabytes of fresh small pages costs far
// more than reading the file.
class FileBytes
{
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    // Empty when the file was read, else why not. Only a regular file (or a
    // link to one) is read: a folder or a pipe in its place would otherwise
    // be read as garbage or block.
    std::string read(const std::string &path);

    char *data() { return m_data; }
    const char *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    // Keeps only the first size bytes (no more than there are).
    void shrink(std::size_t size);

private:
    char *m_data = nullptr;
    std::size_t m_size = 0;
};
