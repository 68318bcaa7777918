#pragma once

#include <QList>
#include <QString>

#include <optional>

// The release of a package or of the installed program: decimal parts joined by dots ("0.1",
// "4.0.2", "2026.3.11"), compared part by part as numbers, a missing part counting as 0 (so
// "1.0" and "1" are the same release).
class ReleaseNumber
{
public:
    static constexpr int MaxParts = 8;
    static constexpr int MaxDigits = 9;   // per part

    // Nothing when the text is not a release number.
    static std::optional<ReleaseNumber> Parse(const QString& text);

    QString Text() const { return m_text; }
    // -1, 0 or 1 as this release is older than, the same as or newer than other.
    int Compare(const ReleaseNumber& other) const;
    bool IsNewerThan(const ReleaseNumber& other) const { return Compare(other) > 0; }

private:
    QString m_text;
    QList<quint32> m_parts;
};
