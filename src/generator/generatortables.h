#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The generator's fixed tables: the character table `ListBox1` with its codes `ListBox2`, the
// keyboard table `ListBox13` with its codes `ListBox14`, the five character classes and the
// class-code table. Codes of one class (or keyboard run) are consecutive and one code is
// skipped between two, so "neighbours" (codes differing by less than 2) never cross a border.
namespace GeneratorTables {

// Rows of `ListBox1`, inclusive.
struct RowRange {
    int first;
    int last;
};

constexpr int kCharacterRows = 177;
constexpr int kKeyboardRows = 160;
// The empty row of `ListBox1`: no character, so no pool or class list holds it.
constexpr int kEmptyRow = 171;

// Class digits 1..5: digits, lower case, upper case, specials, extended ("Numeri" ... "Ascii").
constexpr int kClassCount = 5;
constexpr RowRange kClassRows[kClassCount] = {{0, 9}, {10, 35}, {36, 61}, {62, 101}, {102, 176}};

const QStringList& ListBox1();
const std::vector<int>& ListBox2();
const QStringList& ListBox13();
const std::vector<int>& ListBox14();

// The row of `ListBox1` holding c; -1 when none (the empty row is never found).
int RowOfCharacter(QChar c);
// The row of `ListBox1` whose code is code; -1 when none.
int RowOfCode(int code);
// The character of a row (a null QChar for the empty row).
QChar CharacterOfRow(int row);

// Keyboard number of c: the `ListBox14` code of the keyboard row equal to c after raising a..z
// to A..Z; -1 when c has no keyboard row ("{", "}", "Ç", "ý").
int KeyboardNumber(QChar c);
// Folded number of c: the `ListBox2` code of the row equal to c after lowering A..Z to a..z.
int FoldedNumber(QChar c);

// The class digit (1..5) of a row or of a character by the class rows above; 0 for none.
int ClassOfRow(int row);
int ClassOfCharacter(QChar c);
// The characters of each class in row order (index 0 is class 1), for the analysis: by these
// sets "€" and "{" are special characters.
const std::array<QString, kClassCount>& ClassSets();

// One row of the class-code table.
struct ClassCodeInfo {
    int code;          // ascending class digits, 1 .. 12345
    int maxLength;     // largest password length
    bool dictionary;   // the dictionary suggestion may be used
    bool flagDizio;    // the suggestion keeps upper case (the code holds class 3)
};
// The 31 codes in ascending order.
const std::vector<ClassCodeInfo>& ClassCodes();
// The row of a code; nullptr for anything else (0, 21, 6 ...).
const ClassCodeInfo* FindClassCode(int code);
// True when the class digit d (1..5) is part of code.
bool CodeHasClass(int code, int digit);
// The digits of text in ascending order, each once ("531" gives "135").
QString NormaliseClassCode(const QString& text);
// `Led1`: "135 Max Chr = 40".
QString LengthCaption(const ClassCodeInfo& info);

} // namespace GeneratorTables
