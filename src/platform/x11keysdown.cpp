#include "platform/x11keysdown.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/XKBlib.h>
#include <xcb/xcb.h>

#include <cstdlib>

QSet<quint32> X11KeysDown()
{
    QSet<quint32> down;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return down;
    xcb_connection_t* connection = x11->connection();
    xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (!reply)
        return down;
    for (quint32 code = 8; code < 256; ++code) {
        if ((reply->keys[code / 8] >> (code % 8)) & 1)
            down.insert(code);
    }
    std::free(reply);
    return down;
}

bool X11RepeatsInPairs()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return false;
    Bool supported = False;
    return !XkbGetDetectableAutoRepeat(x11->display(), &supported);
}
