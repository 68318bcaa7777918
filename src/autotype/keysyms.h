#pragma once

#include <QString>

#include <cstdint>

// X keysym values the keystroke code needs, and the keysym of a Unicode character.
// Plain constants so that headless code can name keys without the X headers.
struct Keysyms {
    static constexpr std::uint32_t NoKey = 0; // no keysym (X calls it NoSymbol)
    static constexpr std::uint32_t Space = 0x0020;
    static constexpr std::uint32_t BackSpace = 0xff08;
    static constexpr std::uint32_t Tab = 0xff09;
    static constexpr std::uint32_t Clear = 0xff0b;
    static constexpr std::uint32_t Return = 0xff0d;
    static constexpr std::uint32_t Scroll_Lock = 0xff14;
    static constexpr std::uint32_t Escape = 0xff1b;
    static constexpr std::uint32_t Home = 0xff50;
    static constexpr std::uint32_t Left = 0xff51;
    static constexpr std::uint32_t Up = 0xff52;
    static constexpr std::uint32_t Right = 0xff53;
    static constexpr std::uint32_t Down = 0xff54;
    static constexpr std::uint32_t Prior = 0xff55; // Page Up
    static constexpr std::uint32_t Next = 0xff56;  // Page Down
    static constexpr std::uint32_t End = 0xff57;
    static constexpr std::uint32_t Print = 0xff61;
    static constexpr std::uint32_t Insert = 0xff63;
    static constexpr std::uint32_t Help = 0xff6a;
    static constexpr std::uint32_t Break = 0xff6b;
    static constexpr std::uint32_t Num_Lock = 0xff7f;
    static constexpr std::uint32_t F1 = 0xffbe; // F1 .. F35 follow in order
    static constexpr std::uint32_t Shift_L = 0xffe1;
    static constexpr std::uint32_t Control_L = 0xffe3;
    static constexpr std::uint32_t Caps_Lock = 0xffe5;
    static constexpr std::uint32_t Alt_L = 0xffe9;
    static constexpr std::uint32_t Delete = 0xffff;
    static constexpr std::uint32_t EuroSign = 0x20ac;
    static constexpr std::uint32_t UnicodeBase = 0x01000000;

    // The keysym that types character c: the code point for Latin-1 graphic characters, the
    // euro sign's own keysym, 0x01000000 + code point for every other character; tab, line ends,
    // backspace and escape give their keys. NoKey for other control characters and for
    // code points that are no characters (surrogates, beyond U+10FFFF).
    static constexpr std::uint32_t ForCharacter(char32_t c)
    {
        switch (c) {
        case U'\t': return Tab;
        case U'\n':
        case U'\r': return Return;
        case U'\b': return BackSpace;
        case 0x1b: return Escape;
        case 0x20ac: return EuroSign;
        default: break;
        }
        if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff))
            return c;
        if (c < 0x100 || (c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff)
            return NoKey;
        return UnicodeBase + c;
    }

    // The character a keysym stands for, or 0 for function keys and unknown keysyms.
    static constexpr char32_t CharacterOf(std::uint32_t keysym)
    {
        if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
            return keysym;
        if (keysym == EuroSign)
            return 0x20ac;
        if (keysym > UnicodeBase && keysym <= UnicodeBase + 0x10ffff)
            return keysym - UnicodeBase;
        return 0;
    }

    // A readable name for logs and test tables: the character itself, "space", or the X name.
    static QString Name(std::uint32_t keysym);
};
