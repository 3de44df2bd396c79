#include "core/io/bytebuffer.h"

#include <algorithm>
#include <cstring>

ByteBuffer::ByteBuffer(std::vector<char> *vector)
{
    if (!vector) {
        vector = new std::vector<char>;
        ownsVector_ = true;
    }
    vector_ = vector;
    size_ = static_cast<std::ptrdiff_t>(vector->size());
    if (vector->empty())
        vector->resize(1); // keeps data() a valid address
    start_ = vector->data();
}

ByteBuffer::ByteBuffer(char *start, char *end)
{
    attachExternal(start, end, false);
}

ByteBuffer::ByteBuffer(const char *start, const char *end)
{
    attachExternal(const_cast<char *>(start), const_cast<char *>(end), true);
}

ByteBuffer::~ByteBuffer()
{
    releaseVector();
}

void ByteBuffer::releaseVector()
{
    if (ownsVector_)
        delete vector_;
    vector_ = nullptr;
    ownsVector_ = false;
}

void ByteBuffer::attachExternal(char *start, char *end, bool readOnly)
{
    releaseVector();
    if (start && !end)
        end = start + std::strlen(start);
    start_ = start;
    size_ = (start && end > start) ? end - start : 0;
    readOnly_ = readOnly;
    read_ = write_ = 0;
    failed_ = false;
    writeFailed_ = false;
}

void ByteBuffer::setExternal(char *start, char *end)
{
    attachExternal(start, end, false);
}

void ByteBuffer::setExternal(const char *start, const char *end)
{
    attachExternal(const_cast<char *>(start), const_cast<char *>(end), true);
}

void ByteBuffer::resetPositions()
{
    resetRead();
    resetWrite();
}

void ByteBuffer::resetRead()
{
    read_ = 0;
    failed_ = false;
}

void ByteBuffer::setReadOffset(std::ptrdiff_t n)
{
    read_ = std::clamp<std::ptrdiff_t>(n, 0, size_);
}

void ByteBuffer::setWriteOffset(std::ptrdiff_t n)
{
    write_ = std::clamp<std::ptrdiff_t>(n, 0, size_);
}

void ByteBuffer::skipOutside(std::ptrdiff_t n)
{
    if (n > readable()) {
        read_ = size_;
        failed_ = true;
    } else if (read_ + n < 0) {
        read_ = 0;
    } else {
        read_ += n;
    }
}

bool ByteBuffer::require(std::ptrdiff_t n)
{
    if (readable() < n)
        failed_ = true;
    return !failed_;
}

char *ByteBuffer::growForWrite(std::ptrdiff_t n)
{
    if (readOnly_ || n < 0 || !vector_) {
        writeFailed_ = true;
        return nullptr;
    }
    // The data end exactly n bytes after the write position; both positions
    // lie before the new end, so neither is reset. The vector only grows:
    // shrinking it here would make the next growth clear the same bytes
    // again before they are written.
    std::ptrdiff_t newSize = write_ + n;
    if (static_cast<std::size_t>(newSize) > vector_->size())
        vector_->resize(static_cast<std::size_t>(newSize));
    start_ = vector_->data();
    size_ = newSize;
    return start_ + write_;
}

bool ByteBuffer::resize(std::ptrdiff_t n)
{
    if (n < 0)
        return false;
    if (n > size_) {
        if (!vector_)
            return false;
        reserve(n);
    }
    size_ = n;
    if (read_ >= size_)
        resetRead();
    // The end is where the next write appends: a write position there stays,
    // so a poll that read nothing (resize back to the old size) does not make
    // the next read overwrite pending bytes.
    if (write_ > size_)
        resetWrite();
    return true;
}

void ByteBuffer::reserve(std::ptrdiff_t n)
{
    if (!vector_)
        return;
    // Never below the data size, and never empty: data() stays valid.
    n = std::max<std::ptrdiff_t>({n, size_, 1});
    vector_->resize(static_cast<std::size_t>(n));
    start_ = vector_->data();
}

bool ByteBuffer::consume(std::ptrdiff_t n)
{
    if (n <= 0)
        return false;
    if (n >= size_)
        return resize(0);
    if (vector_) {
        vector_->erase(vector_->begin(), vector_->begin() + n);
        moved_ += size_ - n;
        start_ = vector_->data();
    } else {
        start_ += n;
    }
    size_ -= n;
    read_ = std::max<std::ptrdiff_t>(read_ - n, 0);
    write_ = std::max<std::ptrdiff_t>(write_ - n, 0);
    return true;
}
