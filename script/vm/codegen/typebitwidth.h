#pragma once

// The nominal width of each scalar type code, used to warn about narrowing
// assignments; floats count their mantissa, strings are widest. Codes
// without a width (string character, non-scalars) give 0.
class TypeBitWidth
{
public:
    static int width(int typeCode);
};
