#include "core/link/splitmessage.h"

#include <algorithm>
#include <mutex>

#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"

namespace Korvex {

namespace {

// The type byte of a multipart message.
constexpr uint8_t kMultipartType = 3;
// An encoding buffer larger than this is not kept for the next frame.
constexpr std::size_t kKeptSize = 1 << 20;
// Bytes of encoding buffers kept for the next frames, in all: enough for a
// sender that keeps a few hundred large frames queued to reuse them.
constexpr std::size_t kKeptBytes = 16 << 20;

// Encoding buffers go back here when their message was written and are used
// again: a large block allocated by the queueing thread and freed by the
// link thread for every message goes back to the system and comes out of it
// again page by page, and a buffer used again is neither grown nor cleared.
class EncodingBuffers
{
public:
    static std::vector<char> *take()
    {
        {
            std::lock_guard<std::mutex> guard(lock());
            if (!kept().empty()) {
                std::vector<char> *buffer = kept().back();
                kept().pop_back();
                keptBytes() -= buffer->capacity();
                return buffer;
            }
        }
        return new std::vector<char>;
    }
    static void giveBack(std::vector<char> *buffer)
    {
        if (buffer->capacity() <= kKeptSize) {
            std::lock_guard<std::mutex> guard(lock());
            if (keptBytes() + buffer->capacity() <= kKeptBytes) {
                kept().push_back(buffer);
                keptBytes() += buffer->capacity();
                return;
            }
        }
        delete buffer;
    }

private:
    // Both left to the end of the process: frames may be released by
    // threads still running while statics are destroyed.
    static std::mutex &lock()
    {
        static auto *mutex = new std::mutex;
        return *mutex;
    }
    static std::vector<std::vector<char> *> &kept()
    {
        static auto *buffers = new std::vector<std::vector<char> *>;
        return *buffers;
    }
    static std::size_t &keptBytes()
    {
        static std::size_t bytes = 0;
        return bytes;
    }
};

} // namespace

SplitMessage::SplitMessage(SocketFrame &frame, uint32_t partSize, uint64_t messageId)
    : m_encoding(EncodingBuffers::take())
    , m_partSize(partSize == 0 ? 1 : partSize)
    , m_messageId(messageId)
{
    setPart(true);
    setLabel(frame.getLabel());
    setCancelFlag(frame.cancelFlag());
    ByteBuffer buffer(m_encoding);
    buffer.clear();
    ByteStream stream(&buffer, byteOrderMode(1, 1, 1));
    frame.writeToByteStream(stream);
    m_encodedSize = static_cast<std::size_t>(buffer.size());
    m_partCount = static_cast<uint32_t>(std::max<std::size_t>(1, (m_encodedSize + m_partSize - 1) / m_partSize));
}

SplitMessage::~SplitMessage()
{
    EncodingBuffers::giveBack(m_encoding);
}

int SplitMessage::readFromByteStream(ByteStream &)
{
    return ReadBroken;
}

int SplitMessage::writeToByteStream(ByteStream &stream)
{
    const char *bytes = m_encoding->data();
    for (uint32_t i = 0; i < m_partCount; ++i) {
        const std::size_t offset = std::size_t(i) * m_partSize;
        const auto n = static_cast<uint32_t>(std::min<std::size_t>(m_partSize, m_encodedSize - offset));
        if (i > 0)
            stream.put8(kMultipartType);
        stream.put32(i).put32(m_partCount).put64(m_messageId).put32(n);
        stream.putBytes(bytes + offset, n);
    }
    return 0;
}

} // namespace Korvex
