#pragma once

// Bits of a cell's validation flag set; the table model turns each into a
// line of the cell's tool tip and colours flagged cells.
namespace ValidationFlag {
enum : int {
    ValueUsed = 1,        // a key of an address rule repeats
    InvalidFormat = 2,    // hex text, name filter, master id or message placeholder
    UnusedReference = 4,  // a row not in use whose name expressions use
    InvalidBinding = 8,   // a binding that is empty or names no row
};
} // namespace ValidationFlag
