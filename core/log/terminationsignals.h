#pragma once

// Handlers for the termination signals. A handled signal sets the
// process-wide terminating flag (core/util/terminating.h), notes itself in
// the top log context and either asks the program to stop (interrupt,
// terminate) or ends the process at once with exit code 1 (illegal
// instruction, floating-point error, segmentation fault, abort). Once the
// terminating flag is set, later signals are ignored.
//
// The handlers are async-signal-safe: atomic flags, a stamp formatted on the
// stack, the program name and the crash.log path kept ready beforehand, the
// line written with open/write/close. The log plugin is not called from a
// handler.
//
// A fault (SIGSEGV, SIGILL, SIGFPE) raised by the hardware after the first
// signal cannot be ignored, since the faulting instruction would run again:
// the handlers that installSignalHandlers sets give it the default action
// back, so the process ends on it. Such signals sent by raise or kill are
// ignored like any other.

// Installs onTerminationSignal for SIGTERM, SIGINT, SIGSEGV, SIGABRT,
// SIGFPE and SIGILL, in this order.
void installSignalHandlers();

void onTerminationSignal(int signal);
