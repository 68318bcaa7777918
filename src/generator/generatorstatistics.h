#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// What the generator shows of each generated password: the characters per class and whether
// every ticked class is present (by the generator's own class sets, so "€" and "{" count as
// special characters), the running counts of complete and incomplete passwords, the rating of
// the score, and the precision self-check over the characters the password was taken from.
class GeneratorStatistics {
public:
    struct Rating {
        QString word;       // "FACILE", "MEDIA", "DIFFICILE"
        std::uint32_t rgb;  // the bar's start colour, 0xRRGGBB
    };

    // Of the last analysed password.
    std::array<bool, 5> classFlags{}; // Num_Val, Min_Val, Mai_Val, Spe_Val, Cod_Val
    std::array<int, 5> counters{};    // Lab_uno .. Lab_cinque: every occurrence of a ticked class
    bool Lab_insi = false;            // every ticked class is present
    bool Lab_On = false;              // a ticked class is missing (codes of two or more classes)
    int Lab_tot = 0;                  // the score

    // Since the result display was last reset.
    int Lab_Con = 0; // passwords generated
    int Lab_Piu = 0; // complete
    int Lab_Er = 0;  // incomplete

    // Precision, for as long as the window is open.
    bool Label1 = false;   // the last checked password's characters held two neighbours
    int Lab_insiemi = 0;   // flagged passwords
    int checked = 0;       // passwords checked

    // The result display's reset: counts, flags and counters to zero (not the precision).
    void ResetStatistics();
    // Rates one password of classCode with the score of the strength meter.
    void Analyse(const QString& password, int classCode, int score);
    // Lab_Ris: Lab_Er / Lab_Piu (Lab_Er alone while Lab_Piu is 0), two decimals, at least two
    // integer digits ("00,50").
    QString RatioText() const;

    // The self-check of one password: its used numbers (codes or keyboard numbers, in password
    // order) holding two neighbours one after the other flags it. Codes without a number list
    // (extended only) are counted as checked and never flagged.
    void CheckPrecision(const std::vector<int>& usedNumbers);
    // Lab_pre: 100 x (1 - flagged / checked), followed by " %".
    QString PrecisionText() const;

    // The rating word and colour of a score: below 51, 51 to 69, 70 and above.
    static Rating RatingOf(int score);
};
