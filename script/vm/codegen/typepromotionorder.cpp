#include "script/vm/codegen/typepromotionorder.h"

#include <array>

int TypePromotionOrder::rank(int typeCode)
{
    // Lowest rank first; grep ORDER PROMOTION before reordering.
    static const std::array<int, 13> order = {0, 13, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 12};
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] == typeCode)
            return static_cast<int>(i);
    }
    return -1;
}
