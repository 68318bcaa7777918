#pragma once

#include <QString>

#include <cstdint>

// One entry of the event list that a key description compiles to.
struct KeyAction {
    enum class Kind {
        Press,         // key down of keysym (a held modifier)
        Release,       // key up of keysym
        Type,          // keysym pressed and released with the modifiers the layout needs
        ToggleNumLock, // Num Lock state inverted, no key event
        Message,       // a "SendKeys" box with text; held modifiers were released before it
    };
    Kind kind = Kind::Type;
    std::uint32_t keysym = 0;
    QString text;

    bool operator==(const KeyAction&) const = default;
};
