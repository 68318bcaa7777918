/*
 * Indexes the lines of an INI-style file once, at construction, and answers every lookup from that
 * index. The constructor records, for each case-folded section and key, the number of the first
 * line that sets it. Find folds a lookup the same way and cuts the value out of the stored line
 * only when asked for. The string, integer and boolean readers all go through Find.
 */
#include "foundation/inireader.h"

#include "foundation/textfile.h"

#include <limits>
#include <utility>

IniReader IniReader::FromFile(const QString& path)
{
    return IniReader(TextFile::ReadLines(path));
}

namespace {

// Section and key as one lookup name: both trimmed and case-folded, apart by a character no
// section name holds.
QString LookupName(QStringView section, QStringView key)
{
    section = section.trimmed();
    key = key.trimmed();
    // One string, folded in place.
    QString name;
    name.reserve(section.size() + 1 + key.size());
    // Section, separator and key are joined before folding, so "Main"/"Size" and "MAIN"/" size "
    // give the same name.
    name.append(section).append(QChar(u'\n')).append(key);
    return std::move(name).toCaseFolded();
}

} // namespace

IniReader::IniReader(QStringList lines) : lines_(std::move(lines))
{
    // One pass over the lines; the first line of a key wins.
    QStringView section;
    bool inSection = false;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QString& raw = lines_.at(i);
        const QStringView line = QStringView(raw).trimmed();
        // A trimmed line that starts with "[" and holds a "]" names the section by the text
        // between them; a "[" line without "]" falls through and is read like any other line.
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close > 0) {
                section = line.mid(1, close - 1);
                inSection = true;
                continue;
            }
        }
        // Key lines before the first section header are ignored.
        if (!inSection)
            continue;
        // The key is cut from the raw line at its first "=", so in "a = b = c" the key is "a" and
        // the value "b = c"; LookupName trims the key.
        const qsizetype eq = raw.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = LookupName(section, QStringView(raw).left(eq));
        // insert would replace the stored line, so this check keeps the earliest line for a
        // duplicate key.
        if (!index_.contains(name))
            index_.insert(name, i);
    }
}

bool IniReader::Find(const QString& section, const QString& key, QString* value) const
{
    const auto at = index_.constFind(LookupName(section, key));
    if (at == index_.cend())
        return false;
    // value is null when only presence is asked, as in HasKey; otherwise the value is everything
    // after the first "=", trimmed.
    if (value) {
        const QString& raw = lines_.at(*at);
        *value = QStringView(raw).mid(raw.indexOf(u'=') + 1).trimmed().toString();
    }
    return true;
}

bool IniReader::HasKey(const QString& section, const QString& key) const
{
    return Find(section, key, nullptr);
}

QString IniReader::ReadString(const QString& section, const QString& key, const QString& fallback) const
{
    QString value;
    return Find(section, key, &value) ? value : fallback;
}

int IniReader::ParseInteger(const QString& text, bool* ok)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    // Example: "  -$1F" loses its sign, then "$", leaving "1F" in base 16, which gives 31,
    // returned as -31. A sign or prefix alone leaves empty text and fails.
    bool good = !t.isEmpty();
    for (QChar c : t) {
        // Each character must be an ASCII digit, or in base 16 a letter a-f; a space, a second
        // sign or a non-ASCII digit fails the whole text.
        if (!(c.isDigit() || (base == 16 && QStringLiteral("abcdefABCDEF").contains(c))) || c.unicode() > 127)
            good = false;
    }
    qlonglong v = 0;
    if (good)
        v = t.toLongLong(&good, base);
    if (negative)
        v = -v;
    // The range check runs after negation, so "-2147483648" is accepted and "2147483648" fails
    // with 0.
    if (good && (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()))
        good = false;
    if (ok)
        *ok = good;
    return good ? static_cast<int>(v) : 0;
}

int IniReader::ReadInteger(const QString& section, const QString& key, int fallback) const
{
    QString value;
    if (!Find(section, key, &value))
        return fallback;
    bool ok = false;
    const int v = ParseInteger(value, &ok);
    return ok ? v : fallback;
}

bool IniReader::ReadBool(const QString& section, const QString& key, bool fallback) const
{
    // Only the exact text "True" reads as true; "true" or "1" read as false. A missing key yields
    // the fallback word, which maps back to the fallback.
    return ReadString(section, key, fallback ? QStringLiteral("True") : QStringLiteral("False"))
           == QLatin1String("True");
}
