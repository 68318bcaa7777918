/*
 * Load reads thirteen values by key from the config section of an IniReader, falling back to
 * defaults and clamping the two numbers. Save writes each value as a "key = value" line at a fixed
 * line index of ConfigFile and then saves the file. The key names are shared by both directions,
 * so a renamed key changes what Load finds as well as what Save writes.
 */
#include "generator/generatorsettings.h"

#include "app/configfile.h"
#include "foundation/inireader.h"

#include <QString>

#include <algorithm>

namespace {

constexpr const char* kClassKeys[5] = {"NorvvorlexNumericalValues", "NorvvorlexMinusculeValues",
                                       "NorvvorlexCapitalValues", "NorvvorlexSpecialValues",
                                       "NorvvorlexAsciiValues"};
constexpr const char* kAnalysisList = "NorvvorlexAnalysisList";
constexpr const char* kLength = "NorvvorlexCharactersNumber";
constexpr const char* kCrypt = "NorvCryptAnalysisList";
constexpr const char* kDictionary = "NorvVorlexDictionaryActive";
constexpr const char* kDictionaryUse = "NorvVorlexDictionaryUse";
constexpr const char* kPrecision = "NorvVorlexPrecisionAlgorithm";
constexpr const char* kChart = "NorvVorlexChart";
constexpr const char* kCount = "NorvvorlexPasswordNumber";

QString Line(const char* key, const QString& value)
{
    return QString::fromLatin1(key) + QStringLiteral(" = ") + value;
}

QString Bool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

GeneratorSettings GeneratorSettings::Load(const IniReader& ini)
{
    const QString section = QString::fromLatin1(ConfigFile::kSection);
    const auto flag = [&](const char* key) { return ini.ReadBool(section, QString::fromLatin1(key), false); };
    const auto number = [&](const char* key, int fallback) {
        return ini.ReadInteger(section, QString::fromLatin1(key), fallback);
    };
    GeneratorSettings s;
    // classes[k] follows the order of kClassKeys: numerical, minuscule, capital, special, ascii.
    for (std::size_t k = 0; k < s.classes.size(); ++k)
        s.classes[k] = flag(kClassKeys[k]);
    s.cb7 = flag(kAnalysisList);
    // A stored 3 becomes 5, a stored 55 becomes 40, and a missing key gives 5.
    s.Spn_Max = std::clamp(number(kLength, 5), 5, 40);
    s.cb8 = flag(kCrypt);
    s.Cbx3 = number(kDictionary, 0);
    s.Cb_dizio = flag(kDictionaryUse);
    s.Cbcont = flag(kPrecision);
    s.Cb_Chart = flag(kChart);
    s.Spinum = std::clamp(number(kCount, 1), 1, 40);
    return s;
}

bool GeneratorSettings::Save(ConfigFile& config) const
{
    for (std::size_t k = 0; k < classes.size(); ++k)
        config.SetLine(3 + static_cast<int>(k), Line(kClassKeys[k], Bool(classes[k])));
    config.SetLine(8, Line(kAnalysisList, Bool(cb7)));
    config.SetLine(9, Line(kLength, QString::number(Spn_Max)));
    config.SetLine(96, Line(kCrypt, Bool(cb8)));
    if (Cbx3 >= 0 && Cbx3 <= 2)
        config.SetLine(142, Line(kDictionary, QString::number(Cbx3)));
    config.SetLine(143, Line(kDictionaryUse, Bool(Cb_dizio)));
    config.SetLine(144, Line(kPrecision, Bool(Cbcont)));
    config.SetLine(145, Line(kChart, Bool(Cb_Chart)));
    config.SetLine(146, Line(kCount, QString::number(Spinum)));
    // Lines are only set in memory until this call; the result of ConfigFile::Save is returned as
    // it is.
    return config.Save();
}
