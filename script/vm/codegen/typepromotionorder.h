#pragma once

// The rank of each scalar type code in mixed arithmetic, lowest first:
// bool, string character, the integers from int8 to uint64, float32,
// float64, string. It decides the result type of a binary operator and
// whether a call argument narrows.
class TypePromotionOrder
{
public:
    // -1 for codes that are not ranked (pointer, array, map, undefined).
    static int rank(int typeCode);
};
