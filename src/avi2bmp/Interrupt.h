#pragma once
// Ctrl-C, termination requests and a closed terminal end a run between two frame files, never
// inside one.

// From now on SIGINT, SIGTERM and SIGHUP only note that the run should stop.
void CatchInterrupts();
// The signal that asked the run to stop, or 0.
int InterruptSignal();
inline bool Interrupted() { return InterruptSignal() != 0; }
