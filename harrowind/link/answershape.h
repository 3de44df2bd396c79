#pragma once

#include <cstddef>

// When a relay file's answer, once its status text is removed, is whole. The
// relay sends no length: a file of fixed size is whole when that many bytes
// came (no wait after it); any other file ends when the line falls quiet, at
// whatever size: its reader takes the whole records it holds and ignores a
// tail.
struct AnswerShape
{
    std::size_t exactSize = 0; // 0: ends when the line is quiet

    static AnswerShape exactly(std::size_t size) { return AnswerShape{size}; }
    static AnswerShape untilQuiet() { return AnswerShape{}; }

    // Whole without waiting for more.
    bool completeAt(std::size_t fileBytes) const { return exactSize != 0 && fileBytes >= exactSize; }
    // Whole once the line is quiet.
    bool wholeAt(std::size_t fileBytes) const { return fileBytes >= exactSize; }
};
