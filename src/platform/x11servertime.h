#pragma once

#include <QtGlobal>

// The X server's time now (the clock its key events carry), asked on a connection of this
// module's own: a property is written on a window of that connection, and the server reports the
// change with its time. A round trip; 0 where there is no X server. GUI thread only.
quint32 X11ServerTime();
