/*
 * Loads a regular file into one heap block owned by the object, reports the outcome as text, and
 * lets the caller lower the visible size afterwards. A repeated read first frees the earlier
 * block, so pointers taken from data() before it are dead.
 */
#include "plimsor/filebytes.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kLargePage = 2 * 1024 * 1024;

} // namespace

FileBytes::~FileBytes()
{
    std::free(m_data);
}

std::string FileBytes::read(const std::string &path)
{
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        return std::strerror(errno);
    // Checked before open(), which would wait on a pipe until a writer came.
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    // The file may have been swapped for something else since stat().
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return "not a regular file";
    }
    const std::size_t length = std::size_t(st.st_size);
    if (length == 0) {
        ::close(fd);
        return std::string();
    }
    // aligned_alloc() wants a size that is a multiple of the alignment: 3,000,000 bytes round up
    // to 4,194,304, two large pages.
    const std::size_t rounded = (length + kLargePage - 1) / kLargePage * kLargePage;
    m_data = static_cast<char *>(std::aligned_alloc(kLargePage, rounded));
    if (!m_data) {
        ::close(fd);
        return std::strerror(ENOMEM);
    }
    ::madvise(m_data, rounded, MADV_HUGEPAGE);
    std::size_t done = 0;
    int error = 0;
    // One read() may return less than asked for, so reading goes on until length bytes are in;
    // zero means the file ended early and leaves error at 0.
    while (done < length) {
        const ssize_t n = ::read(fd, m_data + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    ::close(fd);
    if (done != length) {
        std::free(m_data);
        m_data = nullptr;
        return error != 0 ? std::strerror(error) : "the file shrank while it was read";
    }
    m_size = length;
    return std::string();
}

void FileBytes::shrink(std::size_t size)
{
    if (size < m_size)
        m_size = size;
}
