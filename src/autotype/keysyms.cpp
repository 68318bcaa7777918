/*
 * Gives a readable name for an X keysym: named keys get their X names, F1 onwards get "F" and a
 * number, keysyms with a character get that character, and anything else gets its hex value.
 */
#include "autotype/keysyms.h"

QString Keysyms::Name(std::uint32_t keysym)
{
    switch (keysym) {
    case Space: return QStringLiteral("space");
    case BackSpace: return QStringLiteral("BackSpace");
    case Tab: return QStringLiteral("Tab");
    case Clear: return QStringLiteral("Clear");
    case Return: return QStringLiteral("Return");
    case Scroll_Lock: return QStringLiteral("Scroll_Lock");
    case Escape: return QStringLiteral("Escape");
    case Home: return QStringLiteral("Home");
    case Left: return QStringLiteral("Left");
    case Up: return QStringLiteral("Up");
    case Right: return QStringLiteral("Right");
    case Down: return QStringLiteral("Down");
    case Prior: return QStringLiteral("Prior");
    case Next: return QStringLiteral("Next");
    case End: return QStringLiteral("End");
    case Print: return QStringLiteral("Print");
    case Insert: return QStringLiteral("Insert");
    case Help: return QStringLiteral("Help");
    case Break: return QStringLiteral("Break");
    case Num_Lock: return QStringLiteral("Num_Lock");
    case Shift_L: return QStringLiteral("Shift_L");
    case Control_L: return QStringLiteral("Control_L");
    case Caps_Lock: return QStringLiteral("Caps_Lock");
    case Alt_L: return QStringLiteral("Alt_L");
    case Delete: return QStringLiteral("Delete");
    default: break;
    }
    // This covers the 35 keysyms from F1, so F1 + 34 gives "F35".
    if (keysym >= F1 && keysym < F1 + 35)
        return QStringLiteral("F%1").arg(keysym - F1 + 1);
    // A zero from CharacterOf means no character, and the keysym falls through to the hex form.
    const char32_t c = CharacterOf(keysym);
    if (c)
        return QString::fromUcs4(&c, 1);
    // The hex is lower-case, with no padding and no leading zeros.
    return QStringLiteral("0x%1").arg(keysym, 0, 16);
}
