#include "platform/x11decoychannel.h"

#include <QGuiApplication>

#include <algorithm>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

// a - b for sequence numbers that wrap.
std::int32_t SequenceDistance(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(a - b);
}

} // namespace

X11DecoyChannel::X11DecoyChannel(xcb_connection_t* connection, std::uint32_t root) : connection_(connection), root_(root)
{
}

X11DecoyChannel* X11DecoyChannel::Instance()
{
    static X11DecoyChannel* channel = [] () -> X11DecoyChannel* {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return nullptr;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return nullptr;
        const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection, &xcb_test_id);
        const xcb_setup_t* setup = xcb_get_setup(connection);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
        if (!xtest || !xtest->present || !screens.rem)
            return nullptr;
        // Lives as long as the process: Qt keeps calling its filters until the application ends.
        auto* made = new X11DecoyChannel(connection, screens.data->root);
        qGuiApp->installNativeEventFilter(made);
        return made;
    }();
    return channel;
}

bool X11DecoyChannel::Tap(std::span<const int> keycodes)
{
    const auto sendable = [](int keycode) { return keycode >= 8 && keycode <= 255; };
    const auto taps = static_cast<std::size_t>(std::count_if(keycodes.begin(), keycodes.end(), sendable));
    if (expected_.size() + 2 * taps > kMostPending)
        return false;
    for (int keycode : keycodes) {
        if (!sendable(keycode))
            continue;
        const auto code = static_cast<std::uint8_t>(keycode);
        for (std::uint8_t type : {std::uint8_t(XCB_KEY_PRESS), std::uint8_t(XCB_KEY_RELEASE)}) {
            const xcb_void_cookie_t cookie =
                xcb_test_fake_input(connection_, type, code, XCB_CURRENT_TIME, root_, 0, 0, XCB_NONE);
            expected_.push_back({cookie.sequence, type, code});
        }
    }
    xcb_flush(connection_);
    return true;
}

bool X11DecoyChannel::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    (void)result;
    if (expected_.empty() || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == 0)
        return false; // an error, numbered by the request that failed
    // Events reach the filter in the order the server made them, and each carries the number of
    // the last request the server had done: an event of a later request than a tap means that
    // the tap's key events have come already or never will (the keys went to another window).
    const std::uint32_t sequence = event->full_sequence;
    while (!expected_.empty() && SequenceDistance(sequence, expected_.front().sequence) > 0)
        expected_.pop_front();
    if (expected_.empty() || (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE))
        return false;
    const Expected& next = expected_.front();
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (next.sequence != sequence || next.type != type || next.keycode != key->detail)
        return false; // the user's key, made between two taps
    expected_.pop_front();
    ++dropped_;
    return true;
}
