#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// The release date on the first line of the version file, read in fixed formats only:
// "dd/MM/yyyy" with an optional time of hours and minutes, seconds optional, separated by "." or
// ":" (" hh.mm", " hh:mm", " hh.mm.ss", " hh:mm:ss"), or ISO 8601 (date or date and time).
// The user's locale never changes how the line is read.
class ReleaseDate
{
public:
    // The date and time of the line as wall-clock time (held in UTC so no time-zone rule can shift
    // it; midnight when the line carries no time), or nothing when the
    // line is not a date in one of the accepted formats.
    static std::optional<QDateTime> Parse(const QString& line);

    // True when the release is later than the start of the executable's day: a release on the
    // same day without a time is not newer, the same day with a later time is.
    static bool IsNewer(const QDateTime& release, const QDate& executableDate);
};
