#pragma once

#include "crypto/securebytes.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

// The character classes of the analysis window, in the order of its columns.
enum class CharacterClass : int { None = 0, Digit = 1, Small = 2, Capital = 3, Symbol = 4, Extended = 5 };

// One row of the code table: a character (Windows-1252 byte) with its place in the alphabet and
// its key on the keyboard; characters typed on one key share the keyboard code.
struct CodeRow {
    std::uint8_t character;
    int alphabetic;
    int keyboard;
    // "a100329": the character, then both codes in three digits.
    QString Text() const;
};

// One password taken apart character by character: the classes, the positions of each class,
// the distinct and repeated characters, and the neighbours in the alphabet and on the keyboard.
// Works on the password's Windows-1252 bytes; the characters it keeps are in wiped memory.
class PasswordAnalysis {
public:
    struct ClassCount {
        std::vector<int> positions;   // 1-based, in password order
        SecureBytes distinct;         // each character once, first seen first (case folded)
        SecureBytes repeated;         // each character met again, in the order of its second occurrence
        int alphabeticSequences = 0;  // pairs whose alphabetic codes differ by one
        int keyboardSequences = 0;    // pairs whose keyboard codes differ by one
        int Occurrences() const { return static_cast<int>(positions.size()); }
        int Doubles() const { return Occurrences() - static_cast<int>(distinct.size()); }
    };
    // A character with a code row, in password order.
    struct SequenceItem {
        CodeRow row;
        CharacterClass cls;
        int position; // 1-based
    };
    // One row of the statistics table: its icon, its label (language row) and its five values.
    struct TableRow {
        int icon;
        int labelRow;
        QStringList values;
    };

    static const std::array<CodeRow, 100>& CodeTable();
    // The keyboard symbols and the extended characters the classes are made of.
    static const QByteArray& KeyboardSymbols();
    static const QByteArray& ExtendedCharacters();
    static CharacterClass ClassOf(std::uint8_t c);
    static const CodeRow* CodeRowOf(std::uint8_t c);

    static PasswordAnalysis Analyse(ByteView password);

    int Length() const { return length_; }
    const ClassCount& Count(CharacterClass c) const { return classes_[static_cast<int>(c) - 1]; }
    const std::vector<SequenceItem>& Sequence() const { return sequence_; }
    // The statistics table: empty for an empty password.
    std::vector<TableRow> Table() const;

    // The strip positions (0-based) to highlight for the class checked: every copy of a
    // repeated character; the later character of each alphabetic pair; the later character of
    // each keyboard pair or of two characters typed on one key. Only classes 1 to 4 have pairs.
    std::vector<int> RepeatedIndexes(CharacterClass c, ByteView password) const;
    std::vector<int> AlphabeticNeighbourIndexes(CharacterClass c) const;
    std::vector<int> KeyboardNeighbourIndexes(CharacterClass c) const;

    // "12 Chr 96 Bit".
    static QString BitsText(int length);
    // The colour band of a stored strength value (red below 51, yellow to 69, green above).
    enum class Band { Red, Yellow, Green };
    static Band BandOf(int strength);
    // A stored strength as a number; text that is not one reads as 0.
    static int StoredStrength(const QString& text);

private:
    int length_ = 0;
    std::array<ClassCount, 5> classes_;
    std::vector<SequenceItem> sequence_;
};
