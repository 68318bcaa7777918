/*
 * Finds, reads, writes and samples the letter files of the dictionaries. PathOf builds a file's
 * path, LoadBytes reads it within the read bound and unscrambles it in place, and Load or
 * DictionaryLetterWords split the bytes into lines. Save joins words with CR LF and scrambles them
 * before an atomic write. DictionaryWordCache keeps one slot per dictionary and letter, filled at
 * first request, which DrawWords uses so a file drawn repeatedly in one call is read once.
 */
#include "app/dictionaryfile.h"

#include "foundation/boundedread.h"

#include "crypto/randomsource.h"
#include "crypto/tencodedstream.h"
#include "foundation/atomicfile.h"
#include "foundation/textlines.h"

#include <QDir>
#include <QFileInfo>

QString DictionaryFile::SubFolder(int dictionary)
{
    static const char* const kNames[kDictionaryCount] = {"Italiano", "Inglese", "Latino"};
    // A number outside 0..2 gives an empty name rather than reading past the table.
    return dictionary >= 0 && dictionary < kDictionaryCount ? QString::fromLatin1(kNames[dictionary]) : QString();
}

QString DictionaryFile::Prefix(int dictionary)
{
    static const char* const kPrefixes[kDictionaryCount] = {"it", "uk", "lt"};
    return dictionary >= 0 && dictionary < kDictionaryCount ? QString::fromLatin1(kPrefixes[dictionary]) : QString();
}

QString DictionaryFile::PathOf(const QString& programFolder, int dictionary, QChar letter)
{
    const char16_t c = letter.unicode();
    // Only ASCII letters pass; an accented or other character gives an empty path, which LoadBytes
    // then refuses.
    const bool isLetter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!isLetter || dictionary < 0 || dictionary >= kDictionaryCount)
        return {};
    const QDir folder(QDir(programFolder).filePath(QString::fromLatin1(kFolder) + QLatin1Char('/') + SubFolder(dictionary)));
    const QString name = Prefix(dictionary) + letter.toUpper() + QStringLiteral(".vdt");
    const QString path = folder.filePath(name);
    // The exact spelling is tried first so the usual case needs no folder listing; dictionary 0
    // and letter 'c' look for "itC.vdt" directly.
    if (QFileInfo::exists(path))
        return path;
    // Otherwise the first listed file whose name matches without regard to case wins, so "ITC.VDT"
    // serves dictionary 0, letter c.
    for (const QString& entry : folder.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    // With no match the canonical path is still returned, so Save can create the file there.
    return path;
}

bool DictionaryFile::LoadBytes(const QString& path, QByteArray& out)
{
    // Only a plain file, within the bound every file of the program's own kinds keeps.
    if (path.isEmpty() || !BoundedRead::Read(path, out)) {
        // out is left empty on failure, so no partial read remains in it.
        out.clear();
        return false;
    }
    // Unscrambling works on the buffer itself, so the decoded text replaces the read bytes without
    // a second copy.
    TEncodedStream::UnscrambleInPlace(
        std::span(reinterpret_cast<std::uint8_t*>(out.data()), static_cast<std::size_t>(out.size())));
    return true;
}

QList<QByteArray> DictionaryFile::Load(const QString& path, bool* missing)
{
    QByteArray bytes;
    const bool read = LoadBytes(path, bytes);
    if (missing)
        *missing = !read;
    return read ? TextLines::Split(bytes) : QList<QByteArray>();
}

bool DictionaryFile::Save(const QString& path, const QList<QByteArray>& words, QString* error)
{
    QByteArray text;
    // Every word, the last included, gets CR LF, so a file of n words ends with a line end and
    // holds 2n bytes more than its words.
    for (const QByteArray& w : words)
        text += w + "\r\n";
    return AtomicFile::Write(path, TEncodedStream::Scramble(std::move(text)), AtomicFile::Access::Private, error);
}

QList<QByteArray> DictionaryFile::DrawWords(const QString& programFolder, int count, RandomSource& random)
{
    QList<QByteArray> words;
    // Each file is read once per call, however often it is drawn.
    DictionaryWordCache loaded(programFolder);
    for (int i = 0; i < count; ++i) {
        QByteArray word;
        // Up to eight draws of dictionary and letter are tried per word; each missing or empty
        // letter file uses up one attempt.
        for (int attempt = 0; attempt < 8 && word.isEmpty(); ++attempt) {
            const int d = static_cast<int>(random.Below(kDictionaryCount));
            const DictionaryLetterWords& file = loaded.Letter(d, QChar(static_cast<char16_t>(u'A' + random.Below(26))));
            if (!file.IsEmpty())
                word = file.Word(static_cast<qsizetype>(random.Below(static_cast<std::uint32_t>(file.Count()))));
        }
        if (word.isEmpty()) {
            const int length = 4 + static_cast<int>(random.Below(7));
            for (int k = 0; k < length; ++k)
                word.append(static_cast<char>('a' + random.Below(26)));
        }
        words << word;
    }
    return words;
}

DictionaryLetterWords DictionaryLetterWords::Load(const QString& path)
{
    DictionaryLetterWords words;
    // lines_ stays empty when the read fails, so IsEmpty is true and DrawWords moves on.
    if (DictionaryFile::LoadBytes(path, words.bytes_))
        words.lines_ = TextLines::Spans(words.bytes_);
    return words;
}

QByteArray DictionaryLetterWords::Word(qsizetype i) const
{
    if (i < 0 || i >= Count())
        return {};
    const TextLines::Span& line = lines_[static_cast<std::size_t>(i)];
    // Spans are offsets into bytes_, so a word is cut from the kept buffer; bytes_ must not change
    // after Load or the spans would point wrong.
    return bytes_.mid(line.start, line.length);
}

const DictionaryLetterWords& DictionaryWordCache::Letter(int dictionary, QChar letter)
{
    char16_t c = letter.unicode();
    if (c >= u'a' && c <= u'z')
        c = static_cast<char16_t>(c - (u'a' - u'A'));
    if (dictionary < 0 || dictionary >= DictionaryFile::kDictionaryCount || c < u'A' || c > u'Z')
        return none_;
    // Slots run letter by letter within each dictionary: dictionary 1, letter C gives 1*26+2 = 28.
    std::optional<DictionaryLetterWords>& slot = loaded_[static_cast<std::size_t>(dictionary * kLetters + (c - u'A'))];
    if (!slot)
        slot = DictionaryLetterWords::Load(DictionaryFile::PathOf(folder_, dictionary, QChar(c)));
    return *slot;
}
