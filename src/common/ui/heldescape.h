#pragma once

class QEvent;
class QWidget;

// The repeats of a held Esc key (the presses the keyboard repeats while the key stays down) do
// nothing in the windows that ask for it: the press that began the hold has done what Esc does,
// or another program took it (as when it stopped an auto-typing run), and its repeats must not go
// on to close the box or the window that came up under the held key. A fresh press of Esc works
// there as ever.
namespace HeldEscape {

// Whether event is a press or release of Esc that the keyboard repeats.
bool IsRepeat(const QEvent* event);

// Drops those repeats before window or any widget in it sees them, for as long as window lives.
void IgnoreRepeatsIn(QWidget* window);

} // namespace HeldEscape
