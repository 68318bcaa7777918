#pragma once

#include "autotype/keyaction.h"

#include <QList>
#include <QString>

#include <cstdint>

// Compiles a key description ("+{F4}", "{end}+{home}{delete}", "abc~") into the key events
// that SendKeys plays.
//   + ^ %        hold Shift, Ctrl, Alt for the next key (or the next group)
//   ( )          group: held modifiers stay down until ")"
//   ~            Enter
//   {NAME}       a named key, {NAME n} n times (n kept modulo 65536); {x} one character
//   {{} {}}      the braces themselves
// Held modifiers are released after every key, before every message box and at every end,
// so no description can leave Shift, Ctrl or Alt down.
class SendKeysParser {
public:
    // False when the text is empty (no actions) or stops early (no closing brace, bad count);
    // the actions then end with the message and the releases.
    static bool Parse(const QString& text, QList<KeyAction>* actions);

    // The keysym of a key name (upper case, as the table spells it); 0 for an unknown name.
    static std::uint32_t NamedKey(const QString& name);

    static QString CaptionText() { return QStringLiteral("SendKeys"); }
    static QString NoCloseText() { return QStringLiteral("No Close"); }
    static QString InvalidKeyNameText() { return QStringLiteral("Invalid Key Name"); }
    static QString InvalidCharacterText() { return QStringLiteral("Invalid KeyName"); }
};
