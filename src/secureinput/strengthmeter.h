#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

// The three classes of the strength meter (the class word); None while the field is empty.
enum class StrengthLevel { None, Facile, Media, Difficile };

// What the meter shows for a password: the total (`Lab_tot`), the key bits (`Pan1`), the
// class word and bar start colour (`Pan0`, `JvGradient2`) and the value per character
// (`Lab_sing`).
struct StrengthRating {
    int Total = 0;
    int Bits = 0;
    QString BitsText;          // "64 Bit Key"
    StrengthLevel Class = StrengthLevel::None;
    QString ClassWord;         // "FACILE", "MEDIA", "DIFFICILE"; empty for an empty field
    std::uint32_t BarColor = 0; // 0xRRGGBB, the bar's start colour; 0 with no class
    QString PerChar;           // "06.00"; empty for an empty field
    int Length = 0;            // characters rated
};

// How a host's copy of the meter differs.
struct StrengthOptions {
    bool CapAbove100 = true;    // a total above 100 is shown as 97
    int BitsFromLength = 0;     // above 0: the bits are 8 x this length setting, not 8 x distinct characters
    bool TrailingBlank = false; // " Bit Key " (the file-encryption window's spelling)
};

// `EvaluateStrength`: rates a password with the score table. Pure: the host writes the result
// into its labels, panels and bar.
class StrengthMeter {
public:
    static constexpr std::uint32_t kBarEndColor = 0x808080;

    static StrengthRating EvaluateStrength(QStringView password, const StrengthOptions& options = {});

    // Below 51 FACILE (red), 51 to 69 MEDIA (yellow), 70 and above DIFFICILE (lime green).
    static StrengthLevel ClassOf(int total);
    static QString ClassWord(StrengthLevel c);
    static std::uint32_t BarColor(StrengthLevel c);
    // total / length with at least two digits before the point and two after, rounded half
    // up, always with "." whatever the locale ("06.00", "12.50"); empty for length 0.
    static QString PerCharText(int total, int length);
    // A password found in a dictionary: total 1 and class FACILE (red); the rest stays.
    static void ApplyDictionaryHit(StrengthRating& rating);
};
