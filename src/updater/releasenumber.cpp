/*
 * Parses dotted decimal text into a list of unsigned parts and compares two such lists part by
 * part. Parse refuses rather than guesses: an empty part, a non-digit, an overlong part or too
 * many parts gives nothing.
 */
#include "releasenumber.h"

#include <algorithm>

std::optional<ReleaseNumber> ReleaseNumber::Parse(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() > MaxParts)
        return std::nullopt;
    ReleaseNumber release;
    for (const QString& part : parts) {
        // Nine digits at most keeps every part below 2^32 (999999999 against 4294967295), so
        // toUInt cannot overflow. Text such as "1..2" or "" yields an empty part and is refused.
        if (part.isEmpty() || part.size() > MaxDigits ||
            std::any_of(part.cbegin(), part.cend(), [](QChar c) { return c < QLatin1Char('0') || c > QLatin1Char('9'); }))
            return std::nullopt;
        release.m_parts << part.toUInt();
    }
    release.m_text = text;
    return release;
}

int ReleaseNumber::Compare(const ReleaseNumber& other) const
{
    const qsizetype count = std::max(m_parts.size(), other.m_parts.size());
    for (qsizetype i = 0; i < count; ++i) {
        const quint32 mine = m_parts.value(i, 0);
        const quint32 theirs = other.m_parts.value(i, 0);
        if (mine != theirs)
            return mine < theirs ? -1 : 1;
    }
    return 0;
}
