/*
 * Compiles a SendKeys-style string into a list of key actions: presses, releases, typed keysyms, a
 * Num Lock toggle and messages to show. Compiler walks the code points once. It holds Shift, Ctrl
 * and Alt for + ^ % and releases them after the next key or, inside parentheses, after the closing
 * one. Braces name a key from the table, or a single character, optionally with a repeat count.
 * Held modifiers are released before every message and also when the run ends, whether it
 * completes or stops on an error.
 */
#include "autotype/sendkeysparser.h"

#include "autotype/keysyms.h"

#include <array>
#include <limits>

namespace {

struct NamedKeyEntry {
    const char* name;
    std::uint32_t keysym;
};

// Key names in ascending order of the name, as the key-name table keeps them.
constexpr std::array<NamedKeyEntry, 41> kNamedKeys{{
    {"BACKSPACE", Keysyms::BackSpace},
    {"BKSP", Keysyms::BackSpace},
    {"BREAK", Keysyms::Break},
    {"BS", Keysyms::BackSpace},
    {"CAPSLOCK", Keysyms::Caps_Lock},
    {"CLEAR", Keysyms::Clear},
    {"DEL", Keysyms::Delete},
    {"DELETE", Keysyms::Delete},
    {"DOWN", Keysyms::Down},
    {"END", Keysyms::End},
    {"ENTER", Keysyms::Return},
    {"ESC", Keysyms::Escape},
    {"ESCAPE", Keysyms::Escape},
    {"F1", Keysyms::F1},
    {"F10", Keysyms::F1 + 9},
    {"F11", Keysyms::F1 + 10},
    {"F12", Keysyms::F1 + 11},
    {"F13", Keysyms::F1 + 12},
    {"F14", Keysyms::F1 + 13},
    {"F15", Keysyms::F1 + 14},
    {"F16", Keysyms::F1 + 15},
    {"F2", Keysyms::F1 + 1},
    {"F3", Keysyms::F1 + 2},
    {"F4", Keysyms::F1 + 3},
    {"F5", Keysyms::F1 + 4},
    {"F6", Keysyms::F1 + 5},
    {"F7", Keysyms::F1 + 6},
    {"F8", Keysyms::F1 + 7},
    {"F9", Keysyms::F1 + 8},
    {"HELP", Keysyms::Help},
    {"HOME", Keysyms::Home},
    {"INS", Keysyms::Insert},
    {"LEFT", Keysyms::Left},
    {"NUMLOCK", Keysyms::Num_Lock},
    {"PGDN", Keysyms::Next},
    {"PGUP", Keysyms::Prior},
    {"PRTSC", Keysyms::Print},
    {"RIGHT", Keysyms::Right},
    {"SCROLLLOCK", Keysyms::Scroll_Lock},
    {"TAB", Keysyms::Tab},
    {"UP", Keysyms::Up},
}};

// At most this many characters of a brace group are kept for the name; the rest are still scanned
// up to the closing brace.
constexpr int kMaxGroupText = 20;

char32_t UpperAscii(char32_t c)
{
    return (c >= U'a' && c <= U'z') ? c - 32 : c;
}

// A 32-bit signed decimal number, leading blanks allowed; false when it is none.
bool ParseCount(const QString& text, int* value)
{
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Blanks alone or a lone sign are no number, and a trailing blank fails too, since only digits
    // may follow.
    if (i >= text.size())
        return false;
    qint64 n = 0;
    for (; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
        n = n * 10 + (ch.unicode() - '0');
        // Checked after each digit so the value cannot overflow qint64, with room for one past
        // INT_MAX so that "-2147483648" still parses; "2147483648" fails the range check below.
        if (n > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        n = -n;
    if (n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min())
        return false;
    *value = static_cast<int>(n);
    return true;
}

class Compiler {
public:
    explicit Compiler(QList<KeyAction>* out) : out_(out) {}

    bool Run(const QList<uint>& chars)
    {
        std::size_t i = 0;
        const std::size_t n = static_cast<std::size_t>(chars.size());
        while (i < n) {
            const char32_t c = chars[static_cast<qsizetype>(i)];
            switch (c) {
            // Each modifier goes down at once and stays down, and held_ marks it for a later
            // release.
            case U'+': Hold(0, Keysyms::Shift_L); ++i; continue;
            case U'^': Hold(1, Keysyms::Control_L); ++i; continue;
            case U'%': Hold(2, Keysyms::Alt_L); ++i; continue;
            // Inside a group ReleaseHeld does nothing, so "+(ab)" types both letters with Shift
            // down.
            case U'(': group_ = true; ++i; continue;
            case U')':
                group_ = false;
                ReleaseHeld();
                ++i;
                continue;
            case U'~':
                Type(Keysyms::Return);
                ReleaseHeld();
                ++i;
                continue;
            case U'{':
                break;
            default: {
                const std::uint32_t keysym = Keysyms::ForCharacter(c);
                if (keysym == Keysyms::NoKey) {
                    // Characters with no keysym, such as most control characters, send nothing and
                    // show a message instead.
                    Message(SendKeysParser::InvalidCharacterText());
                } else {
                    Type(keysym);
                    ReleaseHeld();
                }
                ++i;
                continue;
            }
            }

            // A brace group.
            if (i + 1 < n && chars[static_cast<qsizetype>(i + 1)] == U'{') {
                Type('{');
                ReleaseHeld();
                i += 3;
                continue;
            }
            std::size_t j = i + 1;
            QString group;
            int length = 0;
            while (j < n && chars[static_cast<qsizetype>(j)] != U'}') {
                if (length < kMaxGroupText) {
                    // Only ASCII letters are raised, so names match the uppercase table in either
                    // case; "{a}" looks up the character 'A'.
                    const char32_t up = UpperAscii(chars[static_cast<qsizetype>(j)]);
                    group.append(QString::fromUcs4(&up, 1));
                }
                ++length;
                ++j;
            }
            // With no closing brace, nothing from the "{" onward is sent and the run stops with a
            // message.
            if (j >= n) {
                ForceRelease();
                Message(SendKeysParser::NoCloseText());
                return false;
            }
            // A group closed by "}}" types a right brace, as "{}}" does, and its text is not used
            // as a name.
            if (j + 1 < n && chars[static_cast<qsizetype>(j + 1)] == U'}') {
                Type('}');
                ReleaseHeld();
                i = j + 2;
                continue;
            }
            i = j + 1;

            QString name = group;
            int count = 1;
            const int blank = group.indexOf(QLatin1Char(' '));
            if (blank >= 0) {
                name = group.left(blank);
                int value = 0;
                if (!ParseCount(group.mid(blank + 1), &value)) {
                    ForceRelease();
                    Message(QStringLiteral("'%1' is not a valid integer value").arg(group.mid(blank + 1)));
                    return false;
                }
                // The count is cut to 16 bits: "{TAB -1}" types Tab 65535 times, "{TAB 70000}"
                // 4464 times, and "{TAB 0}" not at all.
                count = static_cast<std::uint16_t>(value);
            }

            const QList<uint> nameChars = name.toUcs4();
            std::uint32_t keysym = Keysyms::NoKey;
            // A single character is typed as that character; longer names are looked up in the
            // table.
            if (nameChars.size() == 1) {
                keysym = Keysyms::ForCharacter(nameChars[0]);
                if (keysym == Keysyms::NoKey)
                    continue; // a character with no key: nothing is sent, no message
            } else {
                keysym = SendKeysParser::NamedKey(name);
                if (keysym == Keysyms::NoKey) {
                    Message(SendKeysParser::InvalidKeyNameText());
                    continue;
                }
            }
            if (keysym == Keysyms::Num_Lock) {
                // Num Lock becomes one toggle whatever the count.
                out_->append({KeyAction::Kind::ToggleNumLock, 0, {}});
            } else {
                for (int k = 0; k < count; ++k)
                    Type(keysym);
            }
            ReleaseHeld();
        }
        // Modifiers left down by an unclosed "(" or a trailing "+" are released here.
        ForceRelease();
        return true;
    }

private:
    void Hold(int index, std::uint32_t keysym)
    {
        out_->append({KeyAction::Kind::Press, keysym, {}});
        held_[index] = true;
    }

    void Type(std::uint32_t keysym) { out_->append({KeyAction::Kind::Type, keysym, {}}); }

    // Releases Shift, Ctrl and Alt held by + ^ %, unless a group keeps them down.
    void ReleaseHeld()
    {
        if (!group_)
            ForceRelease();
    }

    void ForceRelease()
    {
        // Indices 0, 1 and 2 are Shift, Ctrl and Alt, matching the indices Hold is called with.
        static constexpr std::uint32_t keys[3] = {Keysyms::Shift_L, Keysyms::Control_L, Keysyms::Alt_L};
        for (int m = 0; m < 3; ++m) {
            if (held_[m]) {
                out_->append({KeyAction::Kind::Release, keys[m], {}});
                held_[m] = false;
            }
        }
    }

    // A box must never appear while a modifier is down: release first, then show it.
    void Message(const QString& text)
    {
        ForceRelease();
        out_->append({KeyAction::Kind::Message, 0, text});
    }

    QList<KeyAction>* out_;
    // Which of Shift, Ctrl and Alt this compiler has pressed and not yet released, by the index
    // ForceRelease uses.
    bool held_[3] = {false, false, false};
    bool group_ = false;
};

} // namespace

bool SendKeysParser::Parse(const QString& text, QList<KeyAction>* actions)
{
    // The list is cleared first, so after a failed parse it holds only what was compiled up to the
    // error, ending with that error's message.
    actions->clear();
    if (text.isEmpty())
        return false;
    Compiler compiler(actions);
    return compiler.Run(text.toUcs4());
}

std::uint32_t SendKeysParser::NamedKey(const QString& name)
{
    for (const NamedKeyEntry& e : kNamedKeys) {
        // The comparison is case-sensitive; Run raises group text to upper case before calling
        // this.
        if (name == QLatin1String(e.name))
            return e.keysym;
    }
    return Keysyms::NoKey;
}
