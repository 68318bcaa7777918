/*
 * Maps each of the three appearance targets to its configuration keys and line numbers. It reads
 * each target's stored colour and font, builds the lines that save them, and converts colours
 * between the stored form and RGB. KeysOf indexes a table by the enum's value, so the table's
 * order must match Target. A font uses seven consecutive lines from the target's font line: name,
 * colour and size, then the four styles in kStyles order. The work panels have no font keys, so
 * their font reads return defaults and they yield no font lines.
 */
#include "app/listappearance.h"

#include "app/configfile.h"
#include "foundation/inireader.h"

namespace ListAppearance {
namespace {

struct TargetKeys {
    const char* colour;
    int colourLine;
    const char* font; // prefix of the font keys; null for the panels
    int fontLine;
    int colourDefault;
    bool boldDefault; // what restoring the defaults writes for fsBold
};

const TargetKeys& KeysOf(Target target)
{
    // Rows follow Target's values 0, 1 and 2. The panels' font line of 0 is never used, because
    // their font prefix is null.
    static const TargetKeys keys[] = {
        {"Listgroupcolor", 47, "Listgroup", 48, 16777215, true},
        {"Listpasswcolor", 55, "Listpassw", 56, 16777215, false},
        {"WorkBlockPanelsColor", 63, nullptr, 0, -16777194, false},
    };
    return keys[static_cast<int>(target)];
}

const char* const kStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

QString Key(const char* prefix, const char* suffix)
{
    return QString::fromLatin1(prefix) + QString::fromLatin1(suffix);
}

QString StyleKey(const char* prefix, int style)
{
    // Prefix "Listgroup" with style 0 gives "ListgroupfontStyle(fsBold)".
    return Key(prefix, "fontStyle(") + QString::fromLatin1(kStyles[style]) + QLatin1Char(')');
}

QString Word(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

QString Line(const QString& key, const QString& value)
{
    return key + QStringLiteral(" = ") + value;
}

} // namespace

int StoredColour(const IniReader& ini, Target target)
{
    const TargetKeys& k = KeysOf(target);
    return ini.ReadInteger(QString::fromLatin1(ConfigFile::kSection), QString::fromLatin1(k.colour), k.colourDefault);
}

StoredFont StoredFontOf(const IniReader& ini, Target target)
{
    StoredFont font;
    const TargetKeys& k = KeysOf(target);
    if (!k.font)
        return font;
    const QString section = QString::fromLatin1(ConfigFile::kSection);
    font.Name = ini.ReadString(section, Key(k.font, "font"), font.Name);
    font.Color = ini.ReadInteger(section, Key(k.font, "fontColor"), font.Color);
    font.Size = ini.ReadInteger(section, Key(k.font, "fontSize"), font.Size);
    bool* styles[] = {&font.Bold, &font.Italic, &font.Underline, &font.StrikeOut};
    for (int s = 0; s < 4; ++s)
        *styles[s] = ini.ReadBool(section, StyleKey(k.font, s), false);
    return font;
}

Lines ColourLines(Target target, int colour)
{
    const TargetKeys& k = KeysOf(target);
    return {{k.colourLine, Line(QString::fromLatin1(k.colour), QString::number(colour))}};
}

Lines FontLines(Target target, const StoredFont& font)
{
    const TargetKeys& k = KeysOf(target);
    if (!k.font)
        return {};
    Lines lines{{k.fontLine, Line(Key(k.font, "font"), font.Name)},
                {k.fontLine + 1, Line(Key(k.font, "fontColor"), QString::number(font.Color))},
                {k.fontLine + 2, Line(Key(k.font, "fontSize"), QString::number(font.Size))}};
    const bool styles[] = {font.Bold, font.Italic, font.Underline, font.StrikeOut};
    for (int s = 0; s < 4; ++s)
        lines.emplace_back(k.fontLine + 3 + s, Line(StyleKey(k.font, s), Word(styles[s])));
    return lines;
}

Lines DefaultLines(Target target, bool colours, bool fonts)
{
    const TargetKeys& k = KeysOf(target);
    Lines lines;
    // The panels always get their colour line, since they have no fonts to restore.
    if (colours || !k.font)
        lines = ColourLines(target, k.colourDefault);
    if (fonts && k.font)
        for (int s = 0; s < 4; ++s)
            lines.emplace_back(k.fontLine + 3 + s, Line(StyleKey(k.font, s), Word(s == 0 && k.boldDefault)));
    return lines;
}

unsigned Rgb(int stored, unsigned fallback)
{
    if (stored < 0)
        return fallback;
    const auto v = static_cast<unsigned>(stored);
    // Swaps the lowest and third bytes. Stored 255 (0x0000FF) gives 0xFF0000, and white, 16777215,
    // stays 0xFFFFFF.
    return ((v & 0xffu) << 16) | (v & 0xff00u) | ((v >> 16) & 0xffu);
}

int Stored(unsigned rgb)
{
    // The same byte swap in reverse. Bits above the third byte are dropped, so an alpha byte never
    // reaches the stored value.
    return static_cast<int>(((rgb & 0xffu) << 16) | (rgb & 0xff00u) | ((rgb >> 16) & 0xffu));
}

} // namespace ListAppearance
