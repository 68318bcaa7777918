/*
 * Works out what the generator window shows for each password. Analyse counts the password's
 * characters per ticked class using the generator's own class table. For codes of two or more
 * classes it also adds the password to the complete or the incomplete tally. RatioText and
 * PrecisionText format those tallies with the Italian locale, using a comma for decimals.
 * CheckPrecision keeps its own counts, which ResetStatistics leaves untouched.
 */
#include "generator/generatorstatistics.h"

#include "generator/generatortables.h"

#include <QLocale>

void GeneratorStatistics::ResetStatistics()
{
    classFlags = {};
    counters = {};
    Lab_insi = false;
    Lab_On = false;
    Lab_tot = 0;
    Lab_Con = 0;
    Lab_Piu = 0;
    Lab_Er = 0;
}

void GeneratorStatistics::Analyse(const QString& password, int classCode, int score)
{
    classFlags = {};
    counters = {};
    Lab_insi = false;
    Lab_On = false;
    Lab_tot = score;
    for (QChar c : password) {
        const int cls = GeneratorTables::ClassOfCharacter(c);
        // Characters of no class (not in the table, or in the empty row) and characters of classes
        // the code does not tick are skipped, so the counters only count ticked classes.
        if (cls == 0 || !GeneratorTables::CodeHasClass(classCode, cls))
            continue;
        classFlags[static_cast<std::size_t>(cls - 1)] = true;
        ++counters[static_cast<std::size_t>(cls - 1)];
    }
    // For a code that is not one of the class codes, the counters stay filled but no flag is set
    // and no tally changes.
    if (!GeneratorTables::FindClassCode(classCode))
        return;
    // Single-class codes are marked complete without a check and are not counted in Lab_Piu or
    // Lab_Er.
    if (classCode <= 5) {
        Lab_insi = true;
        return;
    }
    bool complete = true;
    // For code 135, a password with digits and special characters but no third-class character
    // leaves complete false and adds one to Lab_Er.
    for (int digit = 1; digit <= GeneratorTables::kClassCount; ++digit)
        if (GeneratorTables::CodeHasClass(classCode, digit) && !classFlags[static_cast<std::size_t>(digit - 1)])
            complete = false;
    if (complete) {
        ++Lab_Piu;
        Lab_insi = true;
    } else {
        ++Lab_Er;
        Lab_On = true;
    }
}

QString GeneratorStatistics::RatioText() const
{
    // With Er 3 and Piu 2 the ratio is 1.5, giving "1,50"; the comma is at 1, so one "0" is
    // prepended to give "01,50". With Piu 0 and Er 4 the result is "04,00".
    const double ratio = Lab_Piu != 0 ? static_cast<double>(Lab_Er) / Lab_Piu : Lab_Er;
    QString text = QLocale(QLocale::Italian).toString(ratio, 'f', 2);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 2)
        text.prepend(QString(2 - comma, QLatin1Char('0')));
    return text;
}

void GeneratorStatistics::CheckPrecision(const std::vector<int>& usedNumbers)
{
    Label1 = false;
    // Only adjacent pairs in password order are compared: 3012 followed by 3013 flags, 3012
    // followed by 3014 does not. An empty or one-entry list is counted as checked but never
    // flagged.
    for (std::size_t k = 1; k < usedNumbers.size(); ++k)
        if (usedNumbers[k] - usedNumbers[k - 1] == 1 || usedNumbers[k - 1] - usedNumbers[k] == 1)
            Label1 = true;
    ++checked;
    if (Label1)
        ++Lab_insiemi;
}

QString GeneratorStatistics::PrecisionText() const
{
    // With 4 checked and 1 flagged the value is 75, shown as "75 %"; with 3 checked and 1 flagged
    // it is 66.67. With nothing checked it is "100 %".
    const double precision = checked == 0 ? 100.0 : 100.0 * (1.0 - static_cast<double>(Lab_insiemi) / checked);
    const QLocale italian(QLocale::Italian);
    const double whole = static_cast<double>(static_cast<long long>(precision));
    const QString number = precision == whole ? italian.toString(static_cast<long long>(precision))
                                              : italian.toString(precision, 'f', 2);
    return number + QStringLiteral(" %");
}

// A score of 50 is FACILE (red), 51 to 69 is MEDIA (yellow), and 70 or more is DIFFICILE (green).
GeneratorStatistics::Rating GeneratorStatistics::RatingOf(int score)
{
    if (score < 51)
        return {QStringLiteral("FACILE"), 0xFF0000};
    if (score < 70)
        return {QStringLiteral("MEDIA"), 0xFFFF00};
    return {QStringLiteral("DIFFICILE"), 0x00FF00};
}
