#pragma once

#include "platform/cancel.h"

namespace quillaby::cli {

// Ctrl+C (SIGINT) and a polite kill (SIGTERM) stop a command between two steps of its work
// instead of killing it: the handler only sets the flag, the work's progress reads it and
// raises Cancelled, and on the way out every temporary file and the unfinished output go. A
// second signal, while the first one is honoured, removes the temporary files the work listed and
// ends the program at once.
void CatchInterrupts();
const CancelFlag& InterruptFlag();
// The signal that set the flag; 0 while none came.
int InterruptSignal();
// 128 plus the signal, as shells report a program a signal ended.
int InterruptExitCode();

} // namespace quillaby::cli
