#include <gtest/gtest.h>

#include <poll.h>

#include <string>

#include "core/net/bytequeue.h"
#include "core/net/wakesignal.h"

using namespace Korvex;

namespace {

std::string pattern(size_t n, size_t from)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((from + i) * 7 % 251);
    return s;
}

bool readable(const WakeSignal &signal)
{
    pollfd p{signal.handle(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

} // namespace

// Bytes come out in the order they went in, whatever the sizes of the
// writes and reads, also across block borders and blocks reused.
TEST(ByteQueue, BytesComeOutInOrderInAnySplit)
{
    const size_t block = ByteQueue::blockSize;
    const struct
    {
        size_t write;
        size_t read;
    } cases[] = {{1, 1}, {7, 3}, {3, 7}, {block - 1, 5}, {block, block}, {block + 1, 1000},
                 {5, block + 3}, {3 * block + 17, 2 * block}, {4096, 65536}};
    for (const auto &c : cases) {
        ByteQueue queue;
        const size_t total = 5 * block + 123;
        std::string in = pattern(total, 0);
        std::string out;
        size_t written = 0;
        std::string buffer(c.read, '\0');
        // Writes and reads interleave, so blocks are emptied and reused.
        while (out.size() < total) {
            if (written < total) {
                const size_t n = std::min(c.write, total - written);
                queue.append(in.data() + written, n);
                written += n;
            }
            EXPECT_EQ(queue.size(), written - out.size());
            const size_t got = queue.take(&buffer[0], c.read);
            out.append(buffer.data(), got);
            if (written == total && got == 0)
                break;
        }
        EXPECT_TRUE(queue.empty()) << c.write << '/' << c.read;
        EXPECT_EQ(out, in) << c.write << '/' << c.read;
        EXPECT_EQ(queue.take(&buffer[0], c.read), 0u);
    }
}

// Raises while the signal is up cost nothing; the first raise after a clear
// makes it readable again.
TEST(WakeSignal, RaiseAfterClearIsSeen)
{
    WakeSignal signal;
    EXPECT_FALSE(readable(signal));
    signal.raise();
    signal.raise();
    EXPECT_TRUE(readable(signal));
    EXPECT_TRUE(signal.clear());
    EXPECT_FALSE(readable(signal));
    EXPECT_FALSE(signal.clear());
    signal.raise();
    EXPECT_TRUE(readable(signal));
    EXPECT_TRUE(signal.clear());
}
