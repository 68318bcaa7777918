/*
 * Keeps the interface string table: the built-in Italian rows, the active rows and the active
 * language name. It also lists, reads and writes language-pack files. The constructor activates
 * the built-in rows. ReadLanguageSetting then sets the language name, and LoadLanguagePack fills
 * the active rows from the matching pack. It falls back to the built-in rows when the name is
 * Italian, is not a bare file name, matches no file, or names a pack that fails to read. WritePack
 * encodes rows as Windows-1252 lines ending in CR LF and scrambles them with a one-byte key;
 * ReadPack unscrambles with the same key, splits the lines and checks every row.
 */
#include "app/languagetable.h"

#include "foundation/boundedread.h"

#include "foundation/atomicfile.h"

#include "app/configfile.h"
#include "foundation/cp1252codec.h"
#include "app/dataresources.h"
#include "foundation/textlines.h"
#include "crypto/tencodedstream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

// Keeps this class's default pack key equal to the encoded stream's default, so packs read and
// written with the defaults agree.
static_assert(LanguageTable::kDefaultStreamKey == TEncodedStream::kDefaultKey);

namespace {

QString ItalianName()
{
    return QString::fromLatin1(LanguageTable::kItalian);
}

QString PackSuffix()
{
    return QStringLiteral(".pkg");
}

} // namespace

LanguageTable::LanguageTable(const QString& programFolder) : programFolder_(programFolder)
{
    List_ita = BuiltInRows();
    List_lingua = List_ita;
    Lab_lang = ItalianName();
}

const QStringList& LanguageTable::BuiltInRows()
{
    // The lambda runs once, on the first call. DataResources::Init comes before the resource path
    // is opened. If the resource cannot be opened, the list starts empty and is then padded.
    static const QStringList rows = [] {
        DataResources::Init();
        QFile f(QStringLiteral(":/lingua_ita.txt"));
        QStringList out;
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : TextLines::Split(f.readAll()))
                out.append(QString::fromUtf8(line));
        }
        // Padding to kRowCount keeps every row number in range even with short built-in data. Data
        // longer than 688 rows is kept whole.
        while (out.size() < kRowCount)
            out.append(QString());
        return out;
    }();
    return rows;
}

QString LanguageTable::Row(int n) const
{
    return n >= 0 && n < List_lingua.size() ? List_lingua.at(n) : QString();
}

void LanguageTable::ReadLanguageSetting(const ConfigFile& config)
{
    Lab_lang = config.ReadString(QString::fromLatin1(kSettingKey), ItalianName());
}

void LanguageTable::RestoreBuiltIn()
{
    Lab_lang = ItalianName();
    List_lingua = List_ita;
}

LanguageTable::LoadResult LanguageTable::LoadLanguagePack()
{
    // The active rows are cleared first, and every branch below refills them: from the built-in
    // copy or from the pack.
    List_lingua.clear();
    // A lowercase "italiano" is taken as the built-in language, so it never looks for a pack file.
    if (Lab_lang == QLatin1String("italiano"))
        Lab_lang = ItalianName();
    if (Lab_lang == ItalianName()) {
        RestoreBuiltIn();
        return LoadResult::BuiltIn;
    }
    // A name with a slash, backslash, colon or NUL, or one that is "." or "..", never reaches the
    // file system and is reported as Missing.
    const QString path = IsBareName(Lab_lang) ? PackFilePath(programFolder_, Lab_lang) : QString();
    if (path.isEmpty()) {
        RestoreBuiltIn();
        return LoadResult::Missing;
    }
    QStringList rows;
    // Rows are read into a local list, so a failed read cannot leave part of a pack active.
    if (!ReadPack(path, &rows, nullptr, StreamKey)) {
        RestoreBuiltIn();
        return LoadResult::PackError;
    }
    List_lingua = std::move(rows);
    return LoadResult::Loaded;
}

bool LanguageTable::SaveLanguageSetting(ConfigFile& config, QString* error)
{
    return config.PutIniLine(kSettingLine, QString::fromLatin1(kSettingKey) + QStringLiteral(" = ") + Lab_lang, error);
}

QStringList LanguageTable::FillLanguageList() const
{
    // The built-in language is listed first as "Italiano.pkg", whether or not such a file exists.
    QStringList names{ItalianName() + PackSuffix()};
    names += ListLanguagePacks(programFolder_);
    return names;
}

QStringList LanguageTable::ListLanguagePacks(const QString& programFolder)
{
    const QDir dir(QDir(programFolder).filePath(QString::fromLatin1(kPackFolder)));
    // Name filters follow the file system's case rule; packs match without regard to case.
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    QStringList packs;
    for (const QString& n : names) {
        // A file must have a name before the suffix, and the suffix matches in any case, so
        // "English.PKG" is listed.
        if (n.size() > PackSuffix().size() && n.endsWith(PackSuffix(), Qt::CaseInsensitive))
            packs.append(n);
    }
    return packs;
}

bool LanguageTable::IsBareName(const QString& language)
{
    return !language.isEmpty() && !language.contains(u'/') && !language.contains(u'\\') && !language.contains(u':')
           && !language.contains(QChar(0)) && language != QLatin1String(".") && language != QLatin1String("..");
}

QString LanguageTable::PackFilePath(const QString& programFolder, const QString& language)
{
    if (!IsBareName(language))
        return {};
    const QDir dir(QDir(programFolder).filePath(QString::fromLatin1(kPackFolder)));
    const QString wanted = language + PackSuffix();
    // The exact name is tried first. Only when no such file exists does a case-insensitive scan
    // run, and the first match in name order wins; "English" can find "english.pkg" this way.
    const QString exact = dir.filePath(wanted);
    if (QFileInfo(exact).isFile())
        return exact;
    for (const QString& n : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (n.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(n);
    }
    return {};
}

bool LanguageTable::ReadPack(const QString& path, QStringList* rows, QString* error, std::uint8_t key)
{
    // Only a plain file, and no more than any pack holds.
    QByteArray data;
    // The read fails for a file larger than kMaxPackBytes (4 MiB), and the error is passed up
    // through the same out-parameter.
    if (!BoundedRead::Read(path, data, kMaxPackBytes, error))
        return false;
    // The whole buffer is unscrambled before splitting, because WritePack scrambles the line
    // breaks along with the text.
    TEncodedStream::UnscrambleInPlace(std::span(reinterpret_cast<std::uint8_t*>(data.data()),
                                                static_cast<std::size_t>(data.size())),
                                      key);
    const QList<QByteArray> lines = TextLines::Split(data);
    // Fewer than 688 lines fails the read. Lines beyond row 687 are ignored.
    if (lines.size() < kRowCount) {
        if (error)
            *error = QStringLiteral("%1 lines instead of %2").arg(lines.size()).arg(kRowCount);
        return false;
    }
    QStringList out;
    out.reserve(kRowCount);
    for (int i = 0; i < kRowCount; ++i) {
        // A pack's rows are captions and messages: text, never control bytes or bytes
        // Windows-1252 leaves undefined. Any other file cut into 688 lines is no pack.
        const QByteArray& line = lines.at(i);
        if (!std::all_of(line.begin(), line.end(), [](char b) { return Cp1252Codec::IsLineTextByte(static_cast<std::uint8_t>(b)); })) {
            if (error)
                *error = QStringLiteral("Row %1 is not text").arg(i);
            return false;
        }
        out.append(Cp1252Codec::Decode(line));
    }
    // A null rows pointer lets a caller only check that a file is a readable pack.
    if (rows)
        *rows = std::move(out);
    return true;
}

bool LanguageTable::WritePack(const QString& path, const QStringList& rows, QString* error, std::uint8_t key)
{
    QByteArray plain;
    for (const QString& row : rows) {
        bool ok = true;
        // Encoding stops at the first row that cannot be encoded, and nothing is written.
        plain += Cp1252Codec::Encode(row, &ok);
        if (!ok) {
            if (error)
                *error = QStringLiteral("Character not in Windows-1252: %1").arg(Cp1252Codec::FirstUnencodable(row));
            return false;
        }
        plain += "\r\n";
    }
    // The whole scrambled file is written in one atomic step with private access, so a failed
    // write leaves any earlier file in place.
    return AtomicFile::Write(path, TEncodedStream::Scramble(plain, key), AtomicFile::Access::Private, error);
}
