/*
 * Loops over write(), moving data and size on by the count returned; size zero succeeds without a
 * call.
 */
#include "core/util/descriptorwrite.h"

#include <cerrno>
#include <unistd.h>

bool writeAllToDescriptor(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}
