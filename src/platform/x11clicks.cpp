#include "platform/x11clicks.h"
#include "platform/x11xibutton.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

namespace {

// The major opcode of the input extension on Qt's connection (0 when there is none).
std::uint8_t InputOpcode()
{
    static const std::uint8_t opcode = [] {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection())
            return std::uint8_t{0};
        xcb_connection_t* c = x11->connection();
        const char name[] = "XInputExtension";
        xcb_query_extension_reply_t* reply =
            xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr);
        const std::uint8_t found = reply && reply->present ? reply->major_opcode : 0;
        std::free(reply);
        return found;
    }();
    return opcode;
}

} // namespace

bool X11Clicks::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != QByteArrayLiteral("xcb_generic_event_t") || !take_)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
        // The core events, where the server offers no input extension.
        const auto* b = static_cast<const xcb_button_press_event_t*>(message);
        return take_(b->event, b->detail, type == XCB_BUTTON_PRESS);
    }
    if (type != XCB_GE_GENERIC)
        return false;
    // Qt takes the pointer through the input extension where there is one.
    const std::optional<X11XiButton> xi = ReadXiButton(message, InputOpcode());
    if (!xi)
        return false;
    return take_(xi->event, xi->detail, xi->press);
}
