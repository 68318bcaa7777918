#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <vector>

// Calls f with each code point of text, in order; a lone surrogate stands for itself.
// Copies nothing, so a password passed through leaves no copy behind.
template <typename F>
void ForEachCodePoint(QStringView text, F&& f)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            f(static_cast<char32_t>(QChar::surrogateToUcs4(c, text[i + 1])));
            ++i;
        } else {
            f(static_cast<char32_t>(c.unicode()));
        }
    }
}

// One row of the score table: a character and its two codes.
struct ScoreRow {
    char16_t Character; // Windows-1252 character (every row's character is in Latin-1)
    int OrderCode;
    int KeyboardCode;
};

// The 74-row score table `List_valori` (letters A-Z in rows 0-25, 38 specials in rows 26-63,
// digits in rows 64-73) and the scored list `List_chr` that rates a password character by
// character. The strength meter and the generated-password analysis score with it.
class ScoreTable {
public:
    static constexpr int kRowCount = 74;
    static constexpr int kFirstSpecial = 26;
    static constexpr int kFirstDigit = 64;

    static const std::array<ScoreRow, kRowCount>& List_valori();
    // The row as the table's 7-character text: "A100210", "\\500000", "0600000".
    static QString RowText(int row);
    // The special row (26..63) of a character, or -1.
    static int SpecialRow(char32_t c);
};

// `List_chr`: the distinct characters scored so far, in order of first occurrence.
class ScoredList {
public:
    // What scoring one character did.
    struct Step {
        int Points = 0;          // net points (0 for a character already in the list)
        bool SpecialRow = false; // `lab_codas`: the character has a row among the specials
    };

    // Scores c by the table's rules: a new digit +2 (-1 after a neighbouring order code), a
    // new letter +4 (-3 for a neighbour in the alphabet or on the keyboard), a new special
    // +6 (-5 likewise), any other new character +6 as a `FallbackRow` with both codes 0.
    Step Add(char32_t c);
    int Count() const { return static_cast<int>(entries_.size()); }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        int Row;            // table row, or -1 for a FallbackRow
        char32_t Character; // the FallbackRow's character, case-folded
        int OrderCode;
        int KeyboardCode;
    };
    bool Holds(int row, char32_t folded) const;
    int Append(const Entry& e, int points, int penalty, bool keyboardPenalty);

    std::vector<Entry> entries_;
};
