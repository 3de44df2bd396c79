#pragma once

// Marks what the connection library hands to its host programs; everything
// else stays hidden inside the shared library.
#define BRENMOOR_EXPORT __attribute__((visibility("default")))
