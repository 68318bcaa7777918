#pragma once

#include <cstdint>
#include <cstring>
#include <optional>

// A pointer button pressed or released, as the X input extension reports it in a generic event.
struct X11XiButton {
    std::uint32_t time;
    std::uint32_t detail; // the button
    std::uint32_t root;
    std::uint32_t event; // the window the event is for
    std::uint32_t child;
    std::uint16_t deviceId;
    bool press;
};

// The button event in a generic event of the input extension numbered inputOpcode, or nothing
// for any other event. xcb's own header for the extension is not installed, so the fields are
// read where the wire puts them (all within the first 32 bytes every generic event has).
inline std::optional<X11XiButton> ReadXiButton(const void* genericEvent, std::uint8_t inputOpcode)
{
    struct Start {
        std::uint8_t responseType;
        std::uint8_t extension;
        std::uint16_t sequence;
        std::uint32_t length;
        std::uint16_t eventType;
        std::uint16_t deviceId;
        std::uint32_t time;
        std::uint32_t detail;
        std::uint32_t root;
        std::uint32_t event;
        std::uint32_t child;
    };
    static_assert(sizeof(Start) == 32);
    constexpr std::uint16_t kPress = 4;
    constexpr std::uint16_t kRelease = 5;
    Start xi;
    std::memcpy(&xi, genericEvent, sizeof xi);
    if (!inputOpcode || xi.extension != inputOpcode || (xi.eventType != kPress && xi.eventType != kRelease))
        return std::nullopt;
    return X11XiButton{xi.time, xi.detail, xi.root, xi.event, xi.child, xi.deviceId, xi.eventType == kPress};
}
