#pragma once

#include <cstddef>

// What a relay file's answer must hold once its status text is removed, so a
// transfer knows when the answer is whole. The relay sends no length: a file
// of fixed size is whole when that many bytes came (no wait after it); a
// file of records is whole when the line fell quiet on a whole number of
// records.
struct AnswerShape
{
    std::size_t exactSize = 0; // 0: not a fixed size
    std::size_t unitSize = 1;

    static AnswerShape exactly(std::size_t size) { return AnswerShape{size, 1}; }
    static AnswerShape wholeUnits(std::size_t unit) { return AnswerShape{0, unit == 0 ? 1 : unit}; }

    // Whole without waiting for more.
    bool completeAt(std::size_t fileBytes) const { return exactSize != 0 && fileBytes >= exactSize; }
    // Whole once the line is quiet.
    bool wholeAt(std::size_t fileBytes) const
    {
        return exactSize != 0 ? fileBytes >= exactSize : fileBytes % unitSize == 0;
    }
};
