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
// signal returns to the faulting instruction and repeats; programs that
// install the handlers are expected to finish soon after a stop request.

// Installs onTerminationSignal for SIGTERM, SIGINT, SIGSEGV, SIGABRT,
// SIGFPE and SIGILL, in this order.
void installSignalHandlers();

void onTerminationSignal(int signal);
