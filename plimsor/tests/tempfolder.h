/*
 * Writes and reads whole files as raw bytes for tests. Writing replaces earlier content, and a
 * file that cannot be opened reads as an empty vector.
 */
#pragma once

#include "testsupport/tempfolder.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline void writeBytes(const std::string &path, const std::vector<char> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::vector<char> readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
