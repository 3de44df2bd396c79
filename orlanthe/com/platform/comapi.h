#pragma once

// Everything the COM runtime library offers is visible to the module and to
// the hosts that load it; the rest of the tree builds with hidden symbols.
#define KORVEX_COM_API __attribute__((visibility("default")))
