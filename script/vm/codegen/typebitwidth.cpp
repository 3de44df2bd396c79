/*
 * A plain switch from type code to a comparable width; an unlisted code yields 0 without an error.
 */
#include "script/vm/codegen/typebitwidth.h"

int TypeBitWidth::width(int typeCode)
{
    switch (typeCode) {
    case 0: return 1;
    case 3: case 4: return 8;
    case 5: case 6: return 16;
    case 7: case 8: return 32;
    case 9: case 10: return 64;
    case 1: return 24;
    case 2: return 48;
    case 12: return 1000;
    default: return 0;
    }
}
