#include "scannercases.h"

#include "script/frontend/tokenheap.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using namespace PascalLike;

TEST(ScannerLookahead, PeekScansOnceAndScanFollowsThePeeks)
{
    Scanner scanner;
    scanner.setText(QString("a b c d"));
    const Token* a = scanner.scan();
    EXPECT_EQ(describe(a).value, "a");
    const Token* b = scanner.peek();
    const Token* c = scanner.peek();
    EXPECT_EQ(describe(b).value, "b");
    EXPECT_EQ(describe(c).value, "c");
    scanner.resetPeek();
    // The same tokens again, not scanned a second time.
    EXPECT_EQ(scanner.peek(), b);
    EXPECT_EQ(scanner.scan(), b);
    // scan puts the peek pointer on the new head.
    EXPECT_EQ(scanner.peek(), c);
    EXPECT_EQ(scanner.scan(), c);
    EXPECT_EQ(describe(scanner.scan()).value, "d");
    EXPECT_EQ(scanner.peek()->kind, Tok::EOF_);
    EXPECT_EQ(scanner.peek()->kind, Tok::EOF_);
    EXPECT_EQ(scanner.scan()->kind, Tok::EOF_);
}

TEST(ScannerLookahead, PeekFromTheStart)
{
    Scanner scanner;
    scanner.setText(QString("x := 1"));
    EXPECT_EQ(scanner.peek()->kind, Tok::ident);
    EXPECT_EQ(scanner.peek()->kind, Tok::LET);
    EXPECT_EQ(scanner.scan()->kind, Tok::ident);
    EXPECT_EQ(scanner.scan()->kind, Tok::LET);
    EXPECT_EQ(scanner.scan()->kind, Tok::intcon);
}

// Reads tokens the way the parser does: it keeps its last token and the
// lookahead and peeks ahead from the lookahead. Across many heap blocks the
// last token and everything from the lookahead on must stay readable
// (AddressSanitizer catches a freed block). Large values put few tokens in
// a block, so the last token often sits in the block before the lookahead
// when a peek needs a new block.
TEST(ScannerLookahead, ParserTokensSurviveHeapGrowth)
{
    QString small;
    for (int i = 0; i < 5000; ++i)
        small += QStringLiteral("name%1 := 'some text %1' + %1;\n").arg(i);
    QString large;
    for (int i = 0; i < 60; ++i)
        large += QString(7000 + 1000 * (i % 5), QChar('a' + i % 26)) + QStringLiteral(" 'x'\n");
    struct TextCase
    {
        const char* name;
        QString text;
        int tokens;
    };
    const TextCase texts[] = {{"Small", small, 5000 * 6}, {"Large", large, 120}};
    for (const TextCase& text : texts) {
        for (int peeks : {0, 1, 2, 3, 4, 5, 7}) {
            SCOPED_TRACE(std::string(text.name) + " " + std::to_string(peeks));
            Scanner scanner;
            scanner.setText(text.text);
            const Token* la = scanner.scan();
            int count = 0;
            while (la->kind != Tok::EOF_) {
                const Token* t = la;
                const Tk before = describe(t);
                la = scanner.scan();
                scanner.resetPeek();
                for (int i = 0; i < peeks; ++i)
                    scanner.peek();
                ASSERT_EQ(describe(t), before);
                ++count;
            }
            EXPECT_EQ(count, text.tokens);
        }
    }
}

// A new or released scanner reads as an empty text; the next text scans
// as ever.
TEST(ScannerLookahead, ReleasedScannerReadsAsEmptyUntilTheNextText)
{
    Scanner scanner;
    EXPECT_EQ(scanner.scan()->kind, int(Tok::EOF_));
    scanner.setText(QString("a b"));
    EXPECT_EQ(describe(scanner.scan()).value, "a");
    scanner.release();
    EXPECT_EQ(scanner.peek()->kind, int(Tok::EOF_));
    EXPECT_EQ(scanner.scan()->kind, int(Tok::EOF_));
    scanner.setText(QString("c d"));
    EXPECT_EQ(describe(scanner.scan()).value, "c");
    EXPECT_EQ(describe(scanner.peek()).value, "d");
    scanner.release();
    scanner.resetPeek();
    EXPECT_EQ(scanner.peek()->kind, int(Tok::EOF_));
}

TEST(TokenHeap, FreesTheBlocksInFrontOfTheKeptOne)
{
    TokenHeap heap;
    const std::size_t chunk = TokenHeap::BlockSize / 4;
    void* first = heap.allocate(chunk, 8, nullptr);
    for (int i = 0; i < 11; ++i)
        heap.allocate(chunk, 8, first);
    EXPECT_EQ(heap.blockCount(), 3);
    // Keeping something in the third block frees the first two when a
    // fourth is needed.
    void* kept = heap.allocate(chunk, 8, first);
    EXPECT_EQ(heap.blockCount(), 4);
    for (int i = 0; i < 3; ++i)
        heap.allocate(chunk, 8, kept);
    EXPECT_EQ(heap.blockCount(), 4);
    heap.allocate(chunk, 8, kept);
    EXPECT_EQ(heap.blockCount(), 2);
    // Memory in the kept block is still ours.
    static_cast<char*>(kept)[chunk - 1] = 1;
    // An address the heap does not hold frees nothing.
    int outside = 0;
    for (int i = 0; i < 8; ++i)
        heap.allocate(chunk, 8, &outside);
    EXPECT_EQ(heap.blockCount(), 4);
}

TEST(TokenHeap, WholeBlockAndAlignment)
{
    TokenHeap heap;
    heap.allocate(3, 1, nullptr);
    void* whole = heap.allocate(TokenHeap::BlockSize, 2, nullptr);
    EXPECT_EQ(heap.blockCount(), 2);
    static_cast<char*>(whole)[TokenHeap::BlockSize - 1] = 1;
    heap.allocate(1, 1, nullptr);
    void* aligned = heap.allocate(16, 8, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 8, 0u);
    EXPECT_THROW(heap.allocate(TokenHeap::BlockSize + 1, 1, nullptr), std::length_error);
}

// The scanner's small blocks: a request larger than a block gets a block of
// its own size, and the blocks in front of the kept one still go.
TEST(TokenHeap, SmallBlocksTakeLargerRequestsWhole)
{
    TokenHeap heap(256);
    void* first = heap.allocate(200, 8, nullptr);
    heap.allocate(100, 8, first);
    EXPECT_EQ(heap.blockCount(), 2);
    char* large = static_cast<char*>(heap.allocate(1000, 8, first));
    EXPECT_EQ(heap.blockCount(), 3);
    large[0] = 1;
    large[999] = 1;
    char* whole = static_cast<char*>(heap.allocate(TokenHeap::BlockSize, 2, large));
    whole[TokenHeap::BlockSize - 1] = 1;
    EXPECT_EQ(heap.blockCount(), 2);
    // The full block of the kept request stays, the one in front goes.
    heap.allocate(8, 8, whole);
    EXPECT_EQ(heap.blockCount(), 2);
    EXPECT_THROW(heap.allocate(TokenHeap::BlockSize + 1, 1, nullptr), std::length_error);
}

} // namespace
