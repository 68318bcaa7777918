/*
 * Scores a password one character at a time against a fixed table of 74 rows, each holding a
 * character, an order code and a keyboard code. MakeTable builds the table at compile time;
 * ScoreTable reads rows from it. ScoredList::Add turns a code point into a table row, or into a
 * case-folded fallback entry when no row matches. Holds skips characters already scored, and
 * Append stores the new entry and compares it with the entry just before it.
 */
#include "secureinput/scoretable.h"

#include <QChar>

#include <cstdlib>

namespace {

// Letter rows get order code 100 plus their alphabet index and keyboard code 200 plus their
// position in the key string. For 'A', the key index is 10, so RowText gives "A100210". Digit d
// gets order code 600+d and keyboard code d.
constexpr std::array<ScoreRow, ScoreTable::kRowCount> MakeTable()
{
    std::array<ScoreRow, ScoreTable::kRowCount> t{};
    constexpr char16_t kKeyboard[] = u"QWERTYUIOPASDFGHJKLZXCVBNM";
    for (int i = 0; i < 26; ++i) {
        int key = 0;
        // Every letter A to Z is in kKeyboard, so the search always ends, even during constant
        // evaluation.
        while (kKeyboard[key] != u'A' + i)
            ++key;
        t[static_cast<std::size_t>(i)] = {static_cast<char16_t>(u'A' + i), 100 + i, 200 + key};
    }
    // The special rows are copied as they stand into rows 26 to 63.
    constexpr ScoreRow kSpecials[38] = {
        {0x5C, 500, 0},   {0x7C, 501, 0},   {0x21, 502, 0},   {0x22, 503, 0},   {0xA3, 504, 0},
        {0x24, 505, 0},   {0x25, 506, 0},   {0x26, 507, 0},   {0x2F, 508, 0},   {0x28, 509, 0},
        {0x29, 510, 0},   {0x3D, 511, 0},   {0x3F, 512, 0},   {0x5E, 513, 0},   {0xA7, 514, 0},
        {0x27, 515, 0},   {0xEC, 516, 0},   {0xF9, 517, 0},   {0xE9, 518, 210}, {0x2A, 519, 211},
        {0xE8, 520, 210}, {0x2B, 521, 211}, {0x5B, 522, 210}, {0x5D, 523, 211}, {0xE7, 524, 219},
        {0xB0, 525, 220}, {0xF2, 526, 219}, {0xE0, 527, 220}, {0x40, 528, 219}, {0x23, 529, 220},
        {0x2C, 530, 226}, {0x2E, 531, 227}, {0x2D, 532, 228}, {0x3B, 534, 226}, {0x3A, 535, 227},
        {0x5F, 536, 228}, {0x3C, 536, 221}, {0x3E, 536, 221},
    };
    for (int i = 0; i < 38; ++i)
        t[static_cast<std::size_t>(ScoreTable::kFirstSpecial + i)] = kSpecials[i];
    for (int d = 0; d < 10; ++d)
        t[static_cast<std::size_t>(ScoreTable::kFirstDigit + d)] = {static_cast<char16_t>(u'0' + d), 600 + d, d};
    return t;
}

// The table is built once, at compile time, so no static initialisation runs.
constexpr std::array<ScoreRow, ScoreTable::kRowCount> kTable = MakeTable();

char32_t Fold(char32_t c)
{
    // Only fallback characters are folded, so two of them that differ only in case count once.
    return QChar::toCaseFolded(c);
}

} // namespace

const std::array<ScoreRow, ScoreTable::kRowCount>& ScoreTable::List_valori()
{
    return kTable;
}

QString ScoreTable::RowText(int row)
{
    // at() throws std::out_of_range for a row outside 0 to 73.
    const ScoreRow& r = kTable.at(static_cast<std::size_t>(row));
    // Both codes are zero-padded to three digits: row 64 gives "0" + "600" + "000".
    return QString(QChar(r.Character)) + QStringLiteral("%1%2").arg(r.OrderCode, 3, 10, QLatin1Char('0'))
                                             .arg(r.KeyboardCode, 3, 10, QLatin1Char('0'));
}

int ScoreTable::SpecialRow(char32_t c)
{
    // The scan covers only rows 26 to 63 and returns the first row whose character equals c.
    for (int r = kFirstSpecial; r < kFirstDigit; ++r)
        if (kTable[static_cast<std::size_t>(r)].Character == c)
            return r;
    return -1;
}

// A row of 0 or more matches by row. A row of -1 matches only a fallback entry with the same
// folded character.
bool ScoredList::Holds(int row, char32_t folded) const
{
    for (const Entry& e : entries_)
        if (row >= 0 ? e.Row == row : (e.Row < 0 && e.Character == folded))
            return true;
    return false;
}

// The entry is always stored, but it is compared only with the entry immediately before it. For
// "qw", Q (116, 200) followed by W (122, 201) gives dO 6 and dK 1, so 4 - 3 = 1 point.
int ScoredList::Append(const Entry& e, int points, int penalty, bool keyboardPenalty)
{
    entries_.push_back(e);
    // The first entry, and any call with penalty 0, earns full points.
    if (entries_.size() < 2 || penalty == 0)
        return points;
    const Entry& before = entries_[entries_.size() - 2];
    const int dO = std::abs(e.OrderCode - before.OrderCode);
    const int dK = std::abs(e.KeyboardCode - before.KeyboardCode);
    // An order neighbour is penalised even when keyboardPenalty is false: for "12", 601 then 602
    // gives 2 - 1 = 1.
    if (dO == 1)
        return points - penalty;
    // A keyboard distance of 0 counts as a neighbour, but only when the order codes are at least 2
    // apart.
    if (keyboardPenalty && dO >= 2 && (dK == 1 || dK == 0))
        return points - penalty;
    return points;
}

// A repeated character leaves Points at 0, but SpecialRow is still set for a special.
ScoredList::Step ScoredList::Add(char32_t c)
{
    Step step;
    if (c >= U'0' && c <= U'9') {
        const int row = ScoreTable::kFirstDigit + static_cast<int>(c - U'0');
        if (!Holds(row, 0)) {
            const ScoreRow& r = kTable[static_cast<std::size_t>(row)];
            step.Points = Append({row, 0, r.OrderCode, r.KeyboardCode}, 2, 1, false);
        }
        return step;
    }
    const bool lower = c >= U'a' && c <= U'z';
    if (lower || (c >= U'A' && c <= U'Z')) {
        // Both cases share one row, so "aA" scores only the first letter.
        const int row = static_cast<int>((lower ? c - U'a' : c - U'A'));
        if (!Holds(row, 0)) {
            const ScoreRow& r = kTable[static_cast<std::size_t>(row)];
            step.Points = Append({row, 0, r.OrderCode, r.KeyboardCode}, 4, 3, true);
        }
        return step;
    }
    const int row = ScoreTable::SpecialRow(c);
    if (row >= 0) {
        step.SpecialRow = true;
        if (!Holds(row, 0)) {
            const ScoreRow& r = kTable[static_cast<std::size_t>(row)];
            step.Points = Append({row, 0, r.OrderCode, r.KeyboardCode}, 6, 5, true);
        }
        return step;
    }
    const char32_t folded = Fold(c);
    if (!Holds(-1, folded))
        step.Points = Append({-1, folded, 0, 0}, 6, 0, false);
    return step;
}
