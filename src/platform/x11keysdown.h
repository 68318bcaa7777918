#pragma once

#include <QSet>

// The key codes of the keys held down on the keyboard now, as the X server has them (asked on
// Qt's own X connection, so the answer comes after every event Qt has read). Empty off X11.
QSet<quint32> X11KeysDown();
