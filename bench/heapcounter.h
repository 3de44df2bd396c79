#pragma once

// Bytes held on the heap by the whole process, counted in malloc and its
// companions (which this benchmark program replaces, so Qt's and Lua's
// allocations count as well as operator new's), with a high-water mark that
// a measurement resets at its start.
#include <cstddef>

namespace HeapCounter {
// Bytes held now (usable sizes of the blocks handed out).
long long live();
// Restarts the high-water mark from what is held now.
void resetPeak();
// The most held since the last resetPeak().
long long peak();
} // namespace HeapCounter
