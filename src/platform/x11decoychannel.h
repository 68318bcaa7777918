#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <deque>
#include <span>

struct xcb_connection_t;

// Decoy keys on the program's own X connection. Each key is pressed and released through XTEST
// on the connection Qt reads its events from, so every key event the server makes for one of
// these requests carries that request's sequence number: the event filter drops exactly those
// events before Qt sees them, whatever the user types meanwhile and however fast. Other clients
// (a keystroke logger among them) see the taps as ordinary typing.
// A tap is kept in mind until its events have come or an event of a later request shows they
// never will: forgetting one early would let its key through as the user's. What is kept is
// bounded by refusing new taps while too many are on their way.
class X11DecoyChannel : public QAbstractNativeEventFilter {
public:
    // The channel of this process; null where Qt does not run on X11 or the server has no XTEST.
    static X11DecoyChannel* Instance();

    // Presses and releases each key code in turn, sent at once. Key codes outside 8..255 are
    // left out. False, and nothing sent, when the key events of these taps together with those
    // still on their way would be more than the channel keeps track of (kMostPending).
    bool Tap(std::span<const int> keycodes);
    static constexpr std::size_t kMostPending = 4096;
    // Key events of taps not yet dropped, and those dropped so far.
    std::size_t Pending() const { return expected_.size(); }
    std::size_t Dropped() const { return dropped_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    explicit X11DecoyChannel(xcb_connection_t* connection, std::uint32_t root);

    struct Expected {
        std::uint32_t sequence = 0; // the XTEST request that makes the event
        std::uint8_t type = 0;      // key press or key release
        std::uint8_t keycode = 0;
    };

    xcb_connection_t* connection_;
    std::uint32_t root_;
    std::deque<Expected> expected_;
    std::size_t dropped_ = 0;
};
