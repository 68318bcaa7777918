/*
 * Supplies fixed Italian day and month names, and a formatter that puts them into Qt date-time
 * patterns. The three name lists are built once, on first use, and the single-name lookups index
 * into them. Those lookups map Qt's 1-based numbers onto the lists and return an empty string when
 * the number is out of range. Format scans the pattern once and turns the long and short day runs
 * and the long month run into quoted literals. It copies everything else unchanged and lets the
 * system locale format the result.
 */
#include "app/italiandatenames.h"

#include <QLocale>

const QStringList& ItalianDateNames::LongDayNames()
{
    // Sunday sits at index 0 so that Qt's Sunday, numbered 7, lands on it through the modulo in
    // the lookups.
    static const QStringList names{QStringLiteral("Domenica"), QStringLiteral("Luned\u00EC"),
                                   QStringLiteral("Marted\u00EC"), QStringLiteral("Mercoled\u00EC"),
                                   QStringLiteral("Gioved\u00EC"), QStringLiteral("Venerd\u00EC"),
                                   QStringLiteral("Sabato")};
    return names;
}

const QStringList& ItalianDateNames::ShortDayNames()
{
    static const QStringList names{QStringLiteral("Dom"), QStringLiteral("Lun"), QStringLiteral("Mar"),
                                   QStringLiteral("Mer"), QStringLiteral("Gio"), QStringLiteral("Ven"),
                                   QStringLiteral("Sab")};
    return names;
}

const QStringList& ItalianDateNames::LongMonthNames()
{
    static const QStringList names{QStringLiteral("Gennaio"),  QStringLiteral("Febbraio"), QStringLiteral("Marzo"),
                                   QStringLiteral("Aprile"),   QStringLiteral("Maggio"),   QStringLiteral("Giugno"),
                                   QStringLiteral("Luglio"),   QStringLiteral("Agosto"),   QStringLiteral("Settembre"),
                                   QStringLiteral("Ottobre"),  QStringLiteral("Novembre"), QStringLiteral("Dicembre")};
    return names;
}

QString ItalianDateNames::LongDayName(int qtDayOfWeek)
{
    // Monday is 1, and 1 % 7 = 1 gives "Lunedì". Sunday is 7, and 7 % 7 = 0 gives "Domenica". Any
    // value outside 1 to 7 gives an empty string, including the 0 that Qt returns for an invalid
    // date.
    return qtDayOfWeek >= 1 && qtDayOfWeek <= 7 ? LongDayNames().at(qtDayOfWeek % 7) : QString();
}

QString ItalianDateNames::ShortDayName(int qtDayOfWeek)
{
    return qtDayOfWeek >= 1 && qtDayOfWeek <= 7 ? ShortDayNames().at(qtDayOfWeek % 7) : QString();
}

QString ItalianDateNames::LongMonthName(int month)
{
    // Month 1 maps to index 0, "Gennaio". A month of 0 or 13 gives an empty string.
    return month >= 1 && month <= 12 ? LongMonthNames().at(month - 1) : QString();
}

namespace {

QString Quoted(const QString& text)
{
    QString q = text;
    // Inside a Qt quoted literal, a quote is written as two quotes, so doubling keeps a quote
    // within the name from ending the literal early.
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

} // namespace

QString ItalianDateNames::Format(const QDateTime& dateTime, const QString& pattern)
{
    // Rewrite the name tokens as quoted literals and leave the rest (quotes included) to Qt.
    QString out;
    const QDate date = dateTime.date();
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    while (i < n) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            // A quoted section is copied whole, with its closing quote, so letters inside it are
            // never replaced. An unclosed quote copies the rest of the pattern. An empty pair "''"
            // is copied as two characters, which Qt reads as one literal quote.
            const qsizetype end = pattern.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            out += pattern.mid(i, stop - i);
            i = stop;
            continue;
        }
        // The whole run of one letter is measured first, so "dddd" is never read as "ddd" followed
        // by "d". For "ddd d" this gives a run of 3 (the short name), then the space, then a run
        // of 1 that is copied for Qt.
        qsizetype run = 1;
        while (i + run < n && pattern.at(i + run) == c)
            ++run;
        // A run of four or more letters gives the long name, so "ddddd" also gives it. Runs of "M"
        // of three or fewer, and "d" of one or two, go to Qt unchanged.
        if (c == u'd' && run >= 4)
            out += Quoted(LongDayName(date.dayOfWeek()));
        else if (c == u'd' && run == 3)
            out += Quoted(ShortDayName(date.dayOfWeek()));
        else if (c == u'M' && run >= 4)
            out += Quoted(LongMonthName(date.month()));
        else
            out += pattern.mid(i, run);
        i += run;
    }
    // Qt reads the remaining tokens with the system locale and passes the quoted names through as
    // literal text.
    return QLocale::system().toString(dateTime, out);
}
