#pragma once

// Process-wide flags set by the termination-signal handlers. Worker threads
// poll isTerminating() once per cycle and leave their loops when it is set; a
// program that installed the handlers polls isStopRequested() to finish in
// order after an interrupt or terminate signal. Both only go from clear to
// set, and both are lock-free atomics, so a signal handler may set them.

bool isTerminating();
bool isStopRequested();

// Sets the terminating flag; returns whether it was already set. Used by the
// signal handlers, and by programs and tests that end the workers directly.
bool markTerminating();
void markStopRequested();
