#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Reads settings by section and key from the lines of an INI-style file, the way the
// program's key readers see the configuration file: section and key match without regard
// to case, blanks around key and value are dropped, the first matching line wins, and
// lines without "=" are skipped.
class IniReader {
public:
    IniReader() = default;
    explicit IniReader(QStringList lines);
    // Reads the file anew; a missing or unreadable file gives a reader with no keys.
    static IniReader FromFile(const QString& path);

    bool HasKey(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
    // Decimal (or "$"/"0x" hexadecimal) integer; anything else gives the fallback.
    int ReadInteger(const QString& section, const QString& key, int fallback) const;
    // The value text is "True" exactly (missing key: the fallback word decides).
    bool ReadBool(const QString& section, const QString& key, bool fallback) const;

    // Integer parse used by the readers: ok is false for text that is not a whole number.
    static int ParseInteger(const QString& text, bool* ok);

private:
    bool Find(const QString& section, const QString& key, QString* value) const;

    QStringList lines_;
    QHash<QString, qsizetype> index_; // section and key (see LookupName) to the first line that sets it
};
