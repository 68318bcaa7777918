#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Italian day and month names for every date text the program formats with names, whatever
// the system language; short month names stay the system locale's.
class ItalianDateNames {
public:
    // Sunday first.
    static const QStringList& LongDayNames();
    static const QStringList& ShortDayNames();
    // January first.
    static const QStringList& LongMonthNames();

    // Qt day of week (1 = Monday ... 7 = Sunday).
    static QString LongDayName(int qtDayOfWeek);
    static QString ShortDayName(int qtDayOfWeek);
    // 1 = January.
    static QString LongMonthName(int month);

    // Formats with a Qt date-time pattern; "dddd", "ddd" and "MMMM" give the Italian names,
    // everything else follows QLocale::system() (so "MMM" keeps the system's short month).
    static QString Format(const QDateTime& dateTime, const QString& pattern);
};
