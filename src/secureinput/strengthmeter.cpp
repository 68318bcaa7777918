/*
 * Rates a password by running each code point through a fresh ScoredList and adding up the points.
 * The total then drives everything else: the optional cap, the text per character, the class, the
 * class word and the bar colour. Bits come from the count of distinct characters, or from the
 * host's length setting.
 */
#include "secureinput/strengthmeter.h"

#include "secureinput/scoretable.h"

// Examples: 50 gives FACILE, 51 and 69 give MEDIA, 70 gives DIFFICILE.
StrengthLevel StrengthMeter::ClassOf(int total)
{
    if (total < 51)
        return StrengthLevel::Facile;
    if (total < 70)
        return StrengthLevel::Media;
    return StrengthLevel::Difficile;
}

QString StrengthMeter::ClassWord(StrengthLevel c)
{
    switch (c) {
    case StrengthLevel::Facile:
        return QStringLiteral("FACILE");
    case StrengthLevel::Media:
        return QStringLiteral("MEDIA");
    case StrengthLevel::Difficile:
        return QStringLiteral("DIFFICILE");
    case StrengthLevel::None:
        break;
    }
    return {};
}

std::uint32_t StrengthMeter::BarColor(StrengthLevel c)
{
    switch (c) {
    case StrengthLevel::Facile:
        return 0xFF0000;
    case StrengthLevel::Media:
        return 0xFFFF00;
    case StrengthLevel::Difficile:
        return 0x00FF00;
    case StrengthLevel::None:
        break;
    }
    return 0;
}

QString StrengthMeter::PerCharText(int total, int length)
{
    if (length <= 0)
        return {};
    // Hundredths, rounded half up, in integers: no binary fraction decides a tie.
    const long long hundredths = (200LL * total + length) / (2LL * length);
    // Two digits is only the minimum: 100 hundredths or more gives "01.00", and 10000 or more
    // prints wider.
    return QStringLiteral("%1.%2")
        .arg(hundredths / 100, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

// Length, Bits and PerChar keep what EvaluateStrength computed.
void StrengthMeter::ApplyDictionaryHit(StrengthRating& rating)
{
    rating.Total = 1;
    rating.Class = StrengthLevel::Facile;
    rating.ClassWord = ClassWord(rating.Class);
    rating.BarColor = BarColor(rating.Class);
}

StrengthRating StrengthMeter::EvaluateStrength(QStringView password, const StrengthOptions& options)
{
    StrengthRating r;
    ScoredList list;
    // A surrogate pair counts as one character for both Length and scoring.
    ForEachCodePoint(password, [&](char32_t c) {
        r.Total += list.Add(c).Points;
        ++r.Length;
    });
    // For "abca" the list holds 3 entries, giving 24 bits. With BitsFromLength 8, it gives 64.
    r.Bits = 8 * (options.BitsFromLength > 0 ? options.BitsFromLength : list.Count());
    r.BitsText = QString::number(r.Bits) + (options.TrailingBlank ? QStringLiteral(" Bit Key ")
                                                                   : QStringLiteral(" Bit Key"));
    // BitsText is already set here, so an empty field still shows "0 Bit Key".
    if (r.Length == 0)
        return r;
    // The cap is applied before PerChar and the class, so 120 over 10 characters shows "09.70" and
    // DIFFICILE.
    if (options.CapAbove100 && r.Total > 100)
        r.Total = 97;
    r.PerChar = PerCharText(r.Total, r.Length);
    r.Class = ClassOf(r.Total);
    r.ClassWord = ClassWord(r.Class);
    r.BarColor = BarColor(r.Class);
    return r;
}
