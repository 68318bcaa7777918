/*
 * Sorts each byte of a password into one of five classes and takes it apart: per class the 1-based
 * positions, the distinct and repeated characters, and counts of neighbouring pairs in the
 * alphabet and on the keyboard. The lookups are built once, in function statics: the 100-row code
 * table, a byte-to-row index made from it, and a byte-to-class table made from the symbol and
 * extended lists. Analyse walks the password once to fill the class counts and a sequence of the
 * characters that have a code row, then walks that sequence for the pairs; Table and the index
 * methods only read what it kept.
 */
#include "analysis/passwordanalysis.h"

#include "foundation/cp1252codec.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Rows 0-25 hold the small letters, 26-51 the capitals with the same two codes as their small
// letter, 52-89 the symbols and 90-99 the digits. A letter's keyboard code is its row's start plus
// its place in the row: 'q' is 316, 'w' 317, 'a' 329, so 'a' gets {'a', 100, 329}. The starts keep
// rows apart: 'p' is 325 and 'a' 329, 'l' 337 and 'z' 342, so they are not neighbours.
std::array<CodeRow, 100> MakeCodeTable()
{
    std::array<CodeRow, 100> table{};
    // The keyboard's three letter rows.
    const char* keyRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int keyStarts[] = {316, 329, 342};
    int keyOf[26] = {};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; keyRows[r][i]; ++i)
            keyOf[keyRows[r][i] - 'a'] = keyStarts[r] + i;
    for (int i = 0; i < 26; ++i) {
        table[i] = {static_cast<std::uint8_t>('a' + i), 100 + i, keyOf[i]};
        table[26 + i] = {static_cast<std::uint8_t>('A' + i), 100 + i, keyOf[i]};
    }
    // Several symbols share a keyboard code, so two of them in a row differ by zero there;
    // alphabetic code 188 is skipped, so '_' (187) and '<' (189) are never alphabetic neighbours.
    const CodeRow symbols[38] = {
        {'\\', 152, 252}, {'|', 153, 253},  {'!', 154, 254},  {'"', 155, 255},  {0xA3, 156, 256}, {'$', 157, 257},
        {'%', 158, 258},  {'&', 159, 259},  {'/', 160, 260},  {'(', 161, 261},  {')', 162, 262},  {'=', 163, 263},
        {'?', 164, 264},  {'^', 165, 265},  {0xA7, 166, 266}, {'\'', 167, 267}, {0xEC, 168, 268}, {0xF9, 169, 269},
        {0xE9, 170, 326}, {'*', 171, 327},  {0xE8, 172, 326}, {'+', 173, 327},  {'[', 174, 326},  {']', 175, 327},
        {0xE7, 176, 338}, {0xB0, 177, 339}, {0xF2, 178, 338}, {0xE0, 179, 339}, {'@', 180, 338},  {'#', 181, 339},
        {',', 182, 349},  {'.', 183, 350},  {'-', 184, 351},  {';', 185, 349},  {':', 186, 350},  {'_', 187, 351},
        {'<', 189, 341},  {'>', 190, 341},
    };
    for (int i = 0; i < 38; ++i)
        table[52 + i] = symbols[i];
    for (int i = 0; i < 10; ++i)
        table[90 + i] = {static_cast<std::uint8_t>('0' + i), 191 + i, 290 + i};
    return table;
}

// The character's index into the table, per byte (-1: no row).
std::array<int, 256> MakeRowIndex()
{
    std::array<int, 256> index;
    index.fill(-1);
    const auto& table = PasswordAnalysis::CodeTable();
    for (int i = 0; i < static_cast<int>(table.size()); ++i)
        index[table[i].character] = i;
    return index;
}

// The class of each byte.
std::array<CharacterClass, 256> MakeClasses()
{
    std::array<CharacterClass, 256> classes;
    classes.fill(CharacterClass::None);
    for (int c = '0'; c <= '9'; ++c)
        classes[c] = CharacterClass::Digit;
    for (int c = 'a'; c <= 'z'; ++c)
        classes[c] = CharacterClass::Small;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[c] = CharacterClass::Capital;
    for (char c : PasswordAnalysis::KeyboardSymbols())
        classes[static_cast<std::uint8_t>(c)] = CharacterClass::Symbol;
    for (char c : PasswordAnalysis::ExtendedCharacters())
        classes[static_cast<std::uint8_t>(c)] = CharacterClass::Extended;
    return classes;
}

// The membership tests of the class lists ignore case: a Windows-1252 capital counts as its
// small letter.
std::uint8_t Folded(std::uint8_t c)
{
    // 'Q' (0x51) becomes 'q' (0x71); 0xD7 is left out of the upper range and kept as it is.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<std::uint8_t>(c + 0x20);
    return c;
}

bool Holds(const SecureBytes& list, std::uint8_t c)
{
    const std::uint8_t f = Folded(c);
    return std::any_of(list.begin(), list.end(), [f](std::uint8_t x) { return Folded(x) == f; });
}

int ClassIndex(CharacterClass c)
{
    return static_cast<int>(c) - 1;
}

} // namespace

QString CodeRow::Text() const
{
    return Cp1252Codec::Decode(QByteArray(1, static_cast<char>(character)))
           + QStringLiteral("%1%2").arg(alphabetic, 3, 10, QLatin1Char('0')).arg(keyboard, 3, 10, QLatin1Char('0'));
}

const std::array<CodeRow, 100>& PasswordAnalysis::CodeTable()
{
    static const std::array<CodeRow, 100> table = MakeCodeTable();
    return table;
}

const QByteArray& PasswordAnalysis::KeyboardSymbols()
{
    // | ! " £ $ % & / ( ) = ? ^ é * ç ° § € ; : \ > , < . _ è + [ ] ' ì ò à @ # ù -
    static const QByteArray symbols("|!\"\xA3$%&/()=?^\xE9*\xE7\xB0\xA7\x80;:\\>,<._\xE8+[]'\xEC\xF2\xE0@#\xF9-", 39);
    return symbols;
}

const QByteArray& PasswordAnalysis::ExtendedCharacters()
{
    // Starts from "{}~" and adds 0xA1 to 0xFF minus every byte of KeyboardSymbols, so the two
    // class lists never share a byte; bytes from 0x7F to 0xA0 are in neither unless
    // KeyboardSymbols holds them.
    static const QByteArray extended = [] {
        QByteArray list("{}~");
        for (int c = 0xA1; c <= 0xFF; ++c) {
            if (!KeyboardSymbols().contains(static_cast<char>(c)))
                list.append(static_cast<char>(c));
        }
        return list;
    }();
    return extended;
}

CharacterClass PasswordAnalysis::ClassOf(std::uint8_t c)
{
    static const std::array<CharacterClass, 256> classes = MakeClasses();
    return classes[c];
}

const CodeRow* PasswordAnalysis::CodeRowOf(std::uint8_t c)
{
    static const std::array<int, 256> index = MakeRowIndex();
    return index[c] < 0 ? nullptr : &CodeTable()[index[c]];
}

PasswordAnalysis PasswordAnalysis::Analyse(ByteView password)
{
    PasswordAnalysis a;
    a.length_ = static_cast<int>(password.size());
    // Class None adds nothing, not even to the sequence. Extended characters and one keyboard
    // symbol have no code row, so they count in their class but never join the sequence.
    for (int k = 1; k <= a.length_; ++k) {
        const std::uint8_t c = password[k - 1];
        const CharacterClass cls = ClassOf(c);
        if (cls == CharacterClass::None)
            continue;
        ClassCount& count = a.classes_[ClassIndex(cls)];
        count.positions.push_back(k);
        // The first meeting adds the character to distinct, the second to repeated, later ones
        // nothing: "aaab" gives Small distinct "ab", repeated "a" and four positions, so Doubles()
        // is 2.
        if (Holds(count.distinct, c)) {
            if (!Holds(count.repeated, c))
                count.repeated.push_back(c);
        } else {
            count.distinct.push_back(c);
        }
        if (const CodeRow* row = CodeRowOf(c))
            a.sequence_.push_back({*row, cls, k});
    }
    // Neighbours count for the class of the earlier character of each pair.
    for (std::size_t i = 1; i < a.sequence_.size(); ++i) {
        const SequenceItem& before = a.sequence_[i - 1];
        const SequenceItem& item = a.sequence_[i];
        // Pairs follow the sequence, so a character without a code row does not break one: in
        // "a~b" the 'a' at 1 and the 'b' at 3 are alphabetic neighbours (100, 101) and count for
        // Small.
        ClassCount& count = a.classes_[ClassIndex(before.cls)];
        if (std::abs(item.row.alphabetic - before.row.alphabetic) == 1)
            ++count.alphabeticSequences;
        // Only a difference of exactly one counts: 'a' then 'A' (both 329) is not counted here,
        // though KeyboardNeighbourIndexes marks it.
        if (std::abs(item.row.keyboard - before.row.keyboard) == 1)
            ++count.keyboardSequences;
    }
    return a;
}

std::vector<PasswordAnalysis::TableRow> PasswordAnalysis::Table() const
{
    if (length_ == 0)
        return {};
    // In order: distinct characters, doubles, alphabetic pairs, keyboard pairs; the columns are
    // the classes Digit to Extended, and Extended shows "NOT" for both pair rows since its
    // characters never reach the sequence.
    std::vector<TableRow> rows = {{67, 676, {}}, {114, 354, {}}, {123, 355, {}}, {29, 356, {}}};
    for (int i = 0; i < 5; ++i) {
        const ClassCount& c = classes_[i];
        const bool extended = i == 4;
        rows[0].values << QString::number(c.distinct.size());
        rows[1].values << QString::number(c.Doubles()) + (extended ? QStringLiteral(" ?") : QString());
        rows[2].values << (extended ? QStringLiteral("NOT") : QString::number(c.alphabeticSequences));
        rows[3].values << (extended ? QStringLiteral("NOT") : QString::number(c.keyboardSequences));
    }
    return rows;
}

std::vector<int> PasswordAnalysis::RepeatedIndexes(CharacterClass c, ByteView password) const
{
    std::vector<int> indexes;
    if (c == CharacterClass::None)
        return indexes;
    const SecureBytes& repeated = Count(c).repeated;
    // Exact byte match over the whole password, 0-based: "abab" with Small gives 0 to 3, as
    // repeated holds both 'a' and 'b'.
    for (int i = 0; i < static_cast<int>(password.size()); ++i) {
        if (std::find(repeated.begin(), repeated.end(), password[i]) != repeated.end())
            indexes.push_back(i);
    }
    return indexes;
}

std::vector<int> PasswordAnalysis::AlphabeticNeighbourIndexes(CharacterClass c) const
{
    std::vector<int> indexes;
    for (std::size_t i = 1; i < sequence_.size(); ++i) {
        if (sequence_[i - 1].cls == c && std::abs(sequence_[i].row.alphabetic - sequence_[i - 1].row.alphabetic) == 1)
            indexes.push_back(sequence_[i].position - 1);
    }
    return indexes;
}

std::vector<int> PasswordAnalysis::KeyboardNeighbourIndexes(CharacterClass c) const
{
    std::vector<int> indexes;
    for (std::size_t i = 1; i < sequence_.size(); ++i) {
        if (sequence_[i - 1].cls == c && std::abs(sequence_[i].row.keyboard - sequence_[i - 1].row.keyboard) <= 1)
            indexes.push_back(sequence_[i].position - 1);
    }
    return indexes;
}

QString PasswordAnalysis::BitsText(int length)
{
    return QStringLiteral("%1 Chr %2 Bit").arg(length).arg(8 * length);
}

PasswordAnalysis::Band PasswordAnalysis::BandOf(int strength)
{
    // 50 is red, 51 to 69 yellow, 70 and above green; negative values are red.
    if (strength < 51)
        return Band::Red;
    return strength < 70 ? Band::Yellow : Band::Green;
}

int PasswordAnalysis::StoredStrength(const QString& text)
{
    bool ok = false;
    // Trimmed first, so " 57 " reads 57; empty or non-numeric text, or a number too large for int,
    // gives 0.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}
