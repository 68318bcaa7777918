/*
 * Sorts each character of a generated password into the generator's five classes, counts those in
 * ticked classes, and keeps running totals of passwords that hold every ticked class and those
 * that miss one. It also checks the position codes of the used candidates for neighbouring values
 * and keeps a precision percentage. Both kinds of count grow across calls until ResetStatistics or
 * ResetPrecision.
 */
#include "secureinput/generatedpasswordanalysis.h"

#include "secureinput/scoretable.h"

#include <algorithm>

namespace {

int TickedCount(const CharacterClasses& ticked)
{
    return static_cast<int>(std::count(ticked.begin(), ticked.end(), true));
}

bool SetHolds(const QString& set, char32_t c)
{
    // A character beyond 0xFFFF is sought in the set as its surrogate pair.
    return c <= 0xFFFF ? set.contains(QChar(static_cast<char16_t>(c))) : set.contains(QString::fromUcs4(&c, 1));
}

} // namespace

GeneratedPasswordAnalysis::GeneratedPasswordAnalysis(std::array<QString, 5> classSets)
    : classSets_(std::move(classSets))
{
}

int GeneratedPasswordAnalysis::ClassOf(char32_t c) const
{
    if (c >= U'0' && c <= U'9')
        return 1;
    if (c >= U'a' && c <= U'z')
        return 2;
    if (c >= U'A' && c <= U'Z')
        return 3;
    if (SetHolds(classSets_[3], c))
        return 4;
    if (SetHolds(classSets_[4], c))
        return 5;
    return ScoreTable::SpecialRow(c) >= 0 ? 4 : 5;
}

QString GeneratedPasswordAnalysis::ClassCode(const CharacterClasses& ticked)
{
    QString code;
    for (int i = 0; i < 5; ++i)
        if (ticked[static_cast<std::size_t>(i)])
            code += QChar(u'1' + i);
    return code;
}

CandidateList GeneratedPasswordAnalysis::CandidateListFor(const CharacterClasses& ticked)
{
    const int n = TickedCount(ticked);
    if (n == 0)
        return CandidateList::None;
    if (n == 1) {
        if (ticked[0])
            return CandidateList::Digits;
        if (ticked[4])
            return CandidateList::None;
        return CandidateList::Others;
    }
    // Digits together with specials are not both cases, so they give Others.
    return ticked[1] && ticked[2] ? CandidateList::BothCases : CandidateList::Others;
}

int GeneratedPasswordAnalysis::PositionCode(QStringView entry, CandidateList list)
{
    const QStringView digits = list == CandidateList::Digits ? entry : entry.left(4);
    // Outside the digit list, an entry shorter than four characters has no code.
    if (digits.isEmpty() || (list != CandidateList::Digits && digits.size() < 4))
        return -1;
    bool ok = false;
    const int code = digits.toInt(&ok);
    return ok ? code : -1;
}

GeneratedPasswordFigures GeneratedPasswordAnalysis::AnalyseGeneratedPassword(QStringView password,
                                                                             const CharacterClasses& ticked,
                                                                             int lengthSetting)
{
    GeneratedPasswordFigures f;
    f.Rating = StrengthMeter::EvaluateStrength(password, {.CapAbove100 = false, .BitsFromLength = lengthSetting});
    ForEachCodePoint(password, [&](char32_t c) {
        // ClassOf returns 1 to 5, so k is 0 to 4; characters of unticked classes are not counted.
        const auto k = static_cast<std::size_t>(ClassOf(c) - 1);
        if (ticked[k]) {
            f.Present[k] = true;
            ++f.Counts[k];
        }
    });
    const int n = TickedCount(ticked);
    // A single ticked class counts as covered without a check and leaves the running totals alone;
    // with none ticked, neither flag is set.
    if (n == 1) {
        f.Covered = true;
    } else if (n >= 2) {
        bool all = true;
        for (std::size_t k = 0; k < 5; ++k)
            all = all && (!ticked[k] || f.Present[k]);
        if (all) {
            ++complete_;
            f.Covered = true;
        } else {
            ++incomplete_;
            f.Missed = true;
        }
    }
    f.Complete = complete_;
    f.Incomplete = incomplete_;
    return f;
}

PrecisionFigures GeneratedPasswordAnalysis::UpdatePrecision(const CharacterClasses& ticked,
                                                            std::span<const int> positionCodes, int used)
{
    PrecisionFigures p;
    if (CandidateListFor(ticked) != CandidateList::None) {
        // A negative used examines nothing, and a used beyond the list stops at the list's end.
        const std::size_t end = std::min(positionCodes.size(), static_cast<std::size_t>(std::max(used, 0)));
        for (std::size_t k = 1; k < end && !p.Flagged; ++k)
            p.Flagged = positionCodes[k] - positionCodes[k - 1] == 1 || positionCodes[k - 1] - positionCodes[k] == 1;
    }
    // Counted even when no list applies, so such a password counts as unflagged.
    ++checked_;
    if (p.Flagged)
        ++flagged_;
    p.Checked = checked_;
    p.FlaggedCount = flagged_;
    // checked_ has just been raised, so it is never zero; 32 unflagged out of 33 gives 3200 / 33 =
    // 96.
    p.Percent = 100 * (checked_ - flagged_) / checked_;
    p.PercentText = QString::number(p.Percent) + QStringLiteral(" %");
    return p;
}

void GeneratedPasswordAnalysis::ResetStatistics()
{
    complete_ = 0;
    incomplete_ = 0;
    ResetPrecision();
}

void GeneratedPasswordAnalysis::ResetPrecision()
{
    checked_ = 0;
    flagged_ = 0;
}
