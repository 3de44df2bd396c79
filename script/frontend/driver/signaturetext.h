#pragma once

#include <QString>

// The parts of a host function's signature text, "[Class.]Name(params)[:Type]",
// and of an array parameter's type, "type[count]", read by hand: a pattern
// matcher would keep its compiled code for the whole process, several
// kilobytes that a short script's first compile would be charged with.
struct SignatureText
{
    // Offsets into the text, or -1 where the part is missing.
    int classStart = -1;
    int classLength = 0;
    int nameStart = -1;
    int nameLength = 0;
    int paramsStart = -1;
    int paramsLength = 0;
    int typeStart = -1;
    int typeLength = 0;

    // The first place in `text` where a signature stands; false if none.
    static bool read(const QString& text, SignatureText& out);
    // The element type and count of "type[count]" anywhere in `text`.
    static bool readArray(const QString& text, QString& elementType, int& count);
};
