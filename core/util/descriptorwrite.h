#pragma once

#include <cstddef>

// Writes all bytes to a file descriptor, repeating only after a partial
// write or an interrupted call; true when everything was written.
// Async-signal-safe.
bool writeAllToDescriptor(int fd, const char *data, std::size_t size);
