#pragma once

#include "secureinput/strengthmeter.h"

#include <QString>
#include <QStringView>

#include <array>
#include <span>

// The generator's five character classes, in the order of its check boxes: 1 "Numeri",
// 2 "Minuscoli", 3 "Maiuscoli", 4 "Speciali", 5 "Ascii". Index 0 is class 1.
using CharacterClasses = std::array<bool, 5>;

// The candidate list whose position codes the precision check reads.
enum class CandidateList {
    None,      // ASCII only, or no class: nothing to examine
    Digits,    // digits only (`ListBox5`): each entry is a position code
    BothCases, // lower and upper case together (`ListBox17`)
    Others,    // every other choice (`ListBox10`): a four-digit code, then the character
};

// What `AnalyseGeneratedPassword` found in one generated password.
struct GeneratedPasswordFigures {
    StrengthRating Rating;             // `Lab_tot`, `Pan_bit`, `Pan_med` and the bar (total not capped)
    std::array<bool, 5> Present{};     // `Num_Val` ... `Cod_Val`: a ticked class occurs
    std::array<int, 5> Counts{};       // `Lab_uno` ... `Lab_cinque`: its characters, every occurrence
    bool Covered = false;              // `Lab_insi`: the password holds every ticked class
    bool Missed = false;               // `Lab_On`: it misses a ticked class
    int Complete = 0;                  // `Lab_Piu`, running
    int Incomplete = 0;                // `Lab_Er`, running
};

// What `UpdatePrecision` found.
struct PrecisionFigures {
    bool Flagged = false;  // `Label1`: two used neighbours have neighbouring position codes
    int Checked = 0;       // `Lab_num`: passwords checked since the statistics were reset
    int FlaggedCount = 0;  // `Lab_cont`: flagged among them
    int Percent = 100;     // 100 x (1 - flagged / checked), rounded down
    QString PercentText;   // `Lab_pre`: "97 %"
};

// The generator's per-password analysis and precision check, without its window: the
// generator passes the password, the ticked classes and its candidate codes, and shows the
// figures. Running counts live here until ResetStatistics.
class GeneratedPasswordAnalysis {
public:
    // classSets: the characters the generator draws for each class; a character found in the
    // "Speciali" or "Ascii" set counts for that class. Other characters outside digits and
    // letters count as special when the score table has a row for them, else as ASCII.
    explicit GeneratedPasswordAnalysis(std::array<QString, 5> classSets = {});

    // `AnalyseGeneratedPassword`: lengthSetting is `Spn_Max` (the bits are 8 x it).
    GeneratedPasswordFigures AnalyseGeneratedPassword(QStringView password, const CharacterClasses& ticked,
                                                      int lengthSetting);

    // `UpdatePrecision`: positionCodes are the codes of the generation's final candidate list
    // in order; only the first `used` of them (the characters the password took) are examined.
    PrecisionFigures UpdatePrecision(const CharacterClasses& ticked, std::span<const int> positionCodes, int used);

    // The generator's statistics reset: the running counts and the precision counts.
    void ResetStatistics();
    // Only the precision counts ("Precisione" ticked or unticked).
    void ResetPrecision();

    int Complete() const { return complete_; }
    int Incomplete() const { return incomplete_; }

    // The class of a character (1..5) as this analysis counts it.
    int ClassOf(char32_t c) const;
    // `Lab_Cb`: the ascending digits of the ticked classes ("124").
    static QString ClassCode(const CharacterClasses& ticked);
    static CandidateList CandidateListFor(const CharacterClasses& ticked);
    // The position code of a candidate entry: the whole entry in the digit list, its first four
    // digits in the others; -1 when the entry does not start with one.
    static int PositionCode(QStringView entry, CandidateList list);

private:
    std::array<QString, 5> classSets_;
    int complete_ = 0;
    int incomplete_ = 0;
    int checked_ = 0;
    int flagged_ = 0;
};
