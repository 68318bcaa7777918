#pragma once

#include <QList>
#include <QString>

#include <array>

// The two character lists of the recipe player's host windows, kept as data for the windows that
// show or store them: characters keyed as Alt plus a keypad code, and characters typed with the
// full shift state of their key. On X11 every character is typed by its keysym instead; the
// path a character would take is still reported (the hosts' per-character state shows it).
class AutoTypeCharTables {
public:
    struct AltCodeRow {
        char16_t character;
        int code;
    };
    enum class Path { ShiftOnly = 0, Modifier = 1, AltCode = 3 };

    // `List_autoasci`: 84 rows "<character> <code>".
    static const std::array<AltCodeRow, 84>& AltCodes();
    static QStringList AltCodeLines();
    // `ListBox5`: the 8 characters of the modifier path.
    static const QString& ModifierCharacters();

    static Path PathOf(QChar c);
    // Index of c in AltCodes(), -1 when absent.
    static int AltCodeRowOf(QChar c);
    // The three keypad digits keyed for a row's code: the last three digits, except 244 -> 2 2 0
    // and 144 -> 6 5 6.
    static std::array<int, 3> KeypadDigits(int code);
};
