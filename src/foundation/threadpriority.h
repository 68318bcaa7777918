#pragma once

// Work the GUI thread never waits on (the statistics of a large card, made while their window
// already shows; the release of what a run leaves) runs on threads of its own; given the
// processor as readily as the GUI thread and the display server on a busy machine, it made the
// windows answer late. Such a thread lowers its own
// scheduling priority first (nice 10): it still runs whenever a core is free, and yields one
// when the window's thread needs it. (A renewal of the session key keeps its priority: a save
// waits for it.)
namespace ThreadPriority {
// Lowers the calling thread's priority (not the process's); does nothing where the system
// refuses or cannot tell threads apart.
void Background() noexcept;
}
