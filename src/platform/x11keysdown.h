#pragma once

#include <QSet>

// The key codes of the keys held down on the keyboard now, as the X server has them (asked on
// Qt's own X connection, so the answer comes after every event Qt has read). Empty off X11.
QSet<quint32> X11KeysDown();

// Whether the X server sends the program a held key's repeats as a release and a press each (its
// default), not as presses alone (detectable auto-repeat asked for on Qt's connection). False off
// X11.
bool X11RepeatsInPairs();
