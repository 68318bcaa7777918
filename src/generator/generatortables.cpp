/*
 * Builds, once and on first use, the character table with its codes and the keyboard table with
 * its numbers. It also builds hash lookups from character to row, from code to row and from
 * character to keyboard number. Class membership of rows and characters comes from the kClassRows
 * ranges. A class code's decimal digits name its classes, and ClassCodes lists the 31 codes with
 * their largest length.
 */
#include "generator/generatortables.h"

#include <QHash>

#include <algorithm>

namespace GeneratorTables {
namespace {

// Space-separated characters; a backslash stands for itself.
QStringList Split(const char16_t* text)
{
    // SkipEmptyParts drops the pieces between repeated spaces, so each row is one non-empty
    // character and a space can never be a row.
    return QString::fromUtf16(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QStringList BuildListBox1()
{
    QStringList rows;
    rows << Split(u"1 2 3 4 5 6 7 8 9 0");
    for (char16_t c = u'a'; c <= u'z'; ++c)
        rows << QString(QChar(c));
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        rows << QString(QChar(c));
    // In C++ source "\\" is a single backslash and "\"" a double quote, so each becomes a row of
    // its own.
    rows << Split(u"| ! \" £ $ % & / ( ) = ? ^ é * ç ° § € ; : \\ > , < . _ è + [ ] ' ì ò à @ # ù - {");
    rows << Split(u"} ~ Ç ü â ä å ê ë ï î Ä Å É æ Æ ô ö û ÿ Ö Ü Ø × á í ó ú ñ Ñ º ¿ ® ¬ ½ ¼ ¡ « » Á Â À © ¢ ¥ ã "
                  u"¤ ð Ð Ê Ë È ± Í Î Ï µ þ Þ Û Ù ý Ý ¯ ´ ¾ ¶ ÷ ¸");
    // The empty row keeps the rows after it at their indexes. RowOfCharacter never returns it and
    // ClassOfRow gives its index class 0.
    rows << QString();
    rows << Split(u"¨ · ¹ ³ ²");
    return rows;
}

QStringList BuildListBox13()
{
    QStringList rows;
    rows << Split(u"1 2 3 4 5 6 7 8 9 0");
    rows << Split(u"Q W E R T Y U I O P A S D F G H");
    rows << Split(u"J K L Z X C V B N M | ! \" £ $ % & / ( ) = ? ^ é * ç °");
    rows << Split(u"§ € ; : \\ > , < . _ è + [ ] ' ì ò à @ # ù - ~ â ã \u2018 Å ¡ ¢ ¤ É Ê ¥ ô ¦ ¨ © Ä ª « õ ¬ Í Î "
                  u"\u00AD ® ¯ ± ² Â ³ ´ µ ¶ · ¸ À ¹ º » ¼ ½ ¾ ¿ Á Ã Æ È Ë Ì Ï Ð Ñ Ò Ó û Ö × Ø Ù Ú Û Ü Ý Þ ß á Ô Õ "
                  u"ä å æ þ ÿ ê ë í î ï ð ñ ó ö ÷ ø ú ü");
    return rows;
}

// base + r for each row r, raised by each jump {first row, step} from its first row on.
std::vector<int> Codes(int rows, int base, std::initializer_list<std::pair<int, int>> jumps)
{
    std::vector<int> codes;
    for (int r = 0; r < rows; ++r) {
        int code = base + r;
        for (const auto& [first, step] : jumps)
            code += r >= first ? step : 0;
        codes.push_back(code);
    }
    return codes;
}

struct Lookups {
    QHash<QChar, int> rowOfChar;
    QHash<QChar, int> keyboardOfChar;
    QHash<int, int> rowOfCode;
};

const Lookups& Index()
{
    // The static lambda runs once. When a character occurs in two rows, the first row wins.
    // ListBox2 is indexed for every ListBox1 row, the empty one included.
    static const Lookups lookups = [] {
        Lookups l;
        const QStringList& chars = ListBox1();
        for (int r = 0; r < chars.size(); ++r) {
            if (!chars[r].isEmpty() && !l.rowOfChar.contains(chars[r][0]))
                l.rowOfChar.insert(chars[r][0], r);
            l.rowOfCode.insert(ListBox2()[static_cast<std::size_t>(r)], r);
        }
        const QStringList& keys = ListBox13();
        for (int r = 0; r < keys.size(); ++r)
            if (!l.keyboardOfChar.contains(keys[r][0]))
                l.keyboardOfChar.insert(keys[r][0], ListBox14()[static_cast<std::size_t>(r)]);
        return l;
    }();
    return lookups;
}

} // namespace

const QStringList& ListBox1()
{
    static const QStringList rows = BuildListBox1();
    return rows;
}

const std::vector<int>& ListBox2()
{
    // 1000 + r, 1002 + r, 1003 + r, 1004 + r, 1005 + r: one code skipped between two classes.
    static const std::vector<int> codes = Codes(kCharacterRows, 1000, {{10, 2}, {36, 1}, {62, 1}, {102, 1}});
    return codes;
}

const QStringList& ListBox13()
{
    static const QStringList rows = BuildListBox13();
    return rows;
}

const std::vector<int>& ListBox14()
{
    // 3000 + r, 3002 + r, 3004 + r, 3006 + r for the four keyboard runs.
    static const std::vector<int> codes = Codes(kKeyboardRows, 3000, {{10, 2}, {26, 2}, {53, 2}});
    return codes;
}

int RowOfCharacter(QChar c)
{
    return Index().rowOfChar.value(c, -1);
}

int RowOfCode(int code)
{
    return Index().rowOfCode.value(code, -1);
}

QChar CharacterOfRow(int row)
{
    const QString& s = ListBox1().at(row);
    return s.isEmpty() ? QChar() : s[0];
}

int KeyboardNumber(QChar c)
{
    // The keyboard table holds capital letters only, so lower case is raised by 32: 'q' becomes
    // 'Q', row 10, number 3012.
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        c = QChar(c.unicode() - 32);
    return Index().keyboardOfChar.value(c, -1);
}

int FoldedNumber(QChar c)
{
    // The reverse fold, onto ListBox1's lower-case rows: 'Q' becomes 'q', row 26, code 1028. A
    // character with no row gives -1.
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        c = QChar(c.unicode() + 32);
    const int row = RowOfCharacter(c);
    return row < 0 ? -1 : ListBox2()[static_cast<std::size_t>(row)];
}

int ClassOfRow(int row)
{
    if (row == kEmptyRow)
        return 0;
    for (int k = 0; k < kClassCount; ++k)
        if (row >= kClassRows[k].first && row <= kClassRows[k].last)
            return k + 1;
    return 0;
}

int ClassOfCharacter(QChar c)
{
    const int row = RowOfCharacter(c);
    return row < 0 ? 0 : ClassOfRow(row);
}

const std::array<QString, kClassCount>& ClassSets()
{
    static const std::array<QString, kClassCount> sets = [] {
        std::array<QString, kClassCount> s;
        for (int k = 0; k < kClassCount; ++k)
            for (int r = kClassRows[k].first; r <= kClassRows[k].last; ++r)
                s[static_cast<std::size_t>(k)] += ListBox1().at(r);
        return s;
    }();
    return sets;
}

const std::vector<ClassCodeInfo>& ClassCodes()
{
    static const std::vector<ClassCodeInfo> codes = [] {
        std::vector<ClassCodeInfo> c;
        // The last field is true when the code's digits include 3.
        const auto add = [&c](int code, int maxLength, bool dictionary) {
            c.push_back({code, maxLength, dictionary, CodeHasClass(code, 3)});
        };
        add(1, 10, false);
        add(2, 26, true);
        add(3, 26, true);
        add(4, 39, false);
        add(5, 40, false);
        add(12, 36, true);
        add(13, 36, true);
        add(14, 40, true);
        add(15, 40, false);
        add(23, 26, true);
        add(123, 36, true);
        for (int code : {24, 25, 34, 35, 45, 124, 125, 134, 135, 145, 234, 235, 245, 345, 1234, 1235, 1245, 1345,
                         2345, 12345})
            add(code, 40, true);
        // Sorted by code, so 12345 comes last.
        std::sort(c.begin(), c.end(), [](const ClassCodeInfo& a, const ClassCodeInfo& b) { return a.code < b.code; });
        return c;
    }();
    return codes;
}

const ClassCodeInfo* FindClassCode(int code)
{
    for (const ClassCodeInfo& info : ClassCodes())
        if (info.code == code)
            return &info;
    return nullptr;
}

bool CodeHasClass(int code, int digit)
{
    // Reads the decimal digits from the right. For 135 and digit 3, 5 does not match, then 13
    // gives 3 and matches. Zero and negative codes give false.
    for (; code > 0; code /= 10)
        if (code % 10 == digit)
            return true;
    return false;
}

QString NormaliseClassCode(const QString& text)
{
    QString out;
    // Keeps each of the digits 1 to 5 once, in ascending order, and drops everything else: "531x3"
    // becomes "135", and text without those digits gives an empty string.
    for (QChar d = QLatin1Char('1'); d <= QLatin1Char('5'); d = QChar(d.unicode() + 1))
        if (text.contains(d))
            out += d;
    return out;
}

QString LengthCaption(const ClassCodeInfo& info)
{
    // Code 12 gives "12 Max Chr = 36".
    return QString::number(info.code) + QStringLiteral(" Max Chr = ") + QString::number(info.maxLength);
}

} // namespace GeneratorTables
