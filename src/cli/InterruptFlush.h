#pragma once
// Ctrl-C and SIGTERM: what the open machine holds is written before the process ends, so an
// interrupted command loses no change it already made.

namespace lx::cli {

// Call first in main, before any thread starts: the signals are then taken by one thread of
// their own, which flushes the open machine and ends the process with 128 + the signal.
void installInterruptFlush();

// Blocks until Ctrl-C or SIGTERM arrives, for a command that runs until interrupted; the process
// then goes on (and ends as the command decides). Works with or without installInterruptFlush.
void waitForInterrupt();

} // namespace lx::cli
