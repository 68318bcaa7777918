#pragma once

#include <functional>

// Input held back while the program waits: the window system's own input (keys, clicks, the
// window manager's close) stays queued, in order, and is acted on once the wait is over; input
// made inside the program (a close or a key sent to a widget from code) is refused meanwhile.
// The windows keep painting and queued calls still run.
namespace InputHold {

// Runs the event loop until finished() says so, looked at every pollMs; with timeoutMs >= 0, at
// most that long. Returns at once when finished() already holds.
void WaitFor(const std::function<bool()>& finished, int pollMs = 5, int timeoutMs = -1);

} // namespace InputHold
