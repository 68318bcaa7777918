/*
 * Holds the two character lists as static tables built once on first use, and classifies a
 * character by looking it up in them. PathOf tests the Alt-code table before the modifier list, so
 * a character found in both would take the Alt-code path. KeypadDigits turns a table code into the
 * three keypad digits to key.
 */
#include "autotype/autotypechartables.h"

const std::array<AutoTypeCharTables::AltCodeRow, 84>& AutoTypeCharTables::AltCodes()
{
    static const std::array<AltCodeRow, 84> rows{{
        {u'{', 123},    {u'}', 125},    {u'~', 126},    {u'Ç', 128},    {u'ü', 129},    {u'é', 130},
        {u'â', 131},    {u'ä', 132},    {u'å', 134},    {u'ç', 135},    {u'ê', 136},    {u'ë', 137},
        {u'ï', 139},    {u'î', 140},    {u'ì', 141},    {u'Ä', 142},    {u'Å', 143},    {u'É', 144},
        {u'æ', 145},    {u'Æ', 146},    {u'ô', 147},    {u'ö', 148},    {u'ò', 149},    {u'û', 150},
        {u'ù', 151},    {u'ÿ', 152},    {u'Ö', 153},    {u'Ü', 154},    {u'Ø', 157},    {u'×', 158},
        {u'ƒ', 159},    {u'á', 160},    {u'í', 161},    {u'ó', 162},    {u'ú', 163},    {u'ñ', 164},
        {u'Ñ', 165},    {u'º', 167},    {u'¿', 168},    {u'®', 169},    {u'¬', 170},    {u'½', 171},
        {u'¼', 172},    {u'¡', 173},    {u'«', 174},    {u'»', 175},    {u'Á', 181},    {u'Â', 182},
        {u'À', 183},    {u'\u00a9', 184}, {u'¢', 189},  {u'¥', 190},    {u'ã', 198},    {u'¤', 207},
        {u'ð', 208},    {u'Ð', 209},    {u'Ê', 210},    {u'Ë', 211},    {u'È', 212},    {u'Í', 214},
        {u'Î', 215},    {u'Ï', 216},    {u'µ', 230},    {u'þ', 231},    {u'Þ', 232},    {u'Û', 234},
        {u'Ù', 235},    {u'ý', 236},    {u'Ý', 237},    {u'¯', 238},    {u'´', 239},    {u'\u00ad', 240},
        {u'±', 241},    {u'¾', 243},    {u'¶', 244},    {u'÷', 246},    {u'¸', 247},    {u'°', 248},
        {u'¨', 249},    {u'·', 250},    {u'¹', 251},    {u'³', 252},    {u'²', 253},    {u'Ú', 745},
    }};
    return rows;
}

QStringList AutoTypeCharTables::AltCodeLines()
{
    QStringList lines;
    // Each row becomes the character, one space and the decimal code: the first row gives "{ 123".
    for (const AltCodeRow& r : AltCodes())
        lines.append(QString(QChar(r.character)) + QLatin1Char(' ') + QString::number(r.code));
    return lines;
}

const QString& AutoTypeCharTables::ModifierCharacters()
{
    static const QString chars = QString::fromUtf8("€[]@#à?=");
    return chars;
}

int AutoTypeCharTables::AltCodeRowOf(QChar c)
{
    const auto& rows = AltCodes();
    // A linear search over the 84 rows; the first matching row wins.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].character == c.unicode())
            return static_cast<int>(i);
    }
    return -1;
}

AutoTypeCharTables::Path AutoTypeCharTables::PathOf(QChar c)
{
    if (AltCodeRowOf(c) >= 0)
        return Path::AltCode;
    if (ModifierCharacters().contains(c))
        return Path::Modifier;
    return Path::ShiftOnly;
}

std::array<int, 3> AutoTypeCharTables::KeypadDigits(int code)
{
    if (code == 244)
        return {2, 2, 0};
    if (code == 144)
        return {6, 5, 6};
    // Only the last three digits count, split off one by one: 1234 gives 2 3 4, 745 gives 7 4 5,
    // and 98 gives 0 9 8.
    const int last = code % 1000;
    return {last / 100, last / 10 % 10, last % 10};
}
