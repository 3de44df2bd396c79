#pragma once

// Whether "hexint" fields are edited in hexadecimal. Library-wide and off
// unless a program turns it on; GUI thread only.
namespace HexDisplay {

bool enabled();
void setEnabled(bool on);

} // namespace HexDisplay
