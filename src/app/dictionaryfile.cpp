#include "app/dictionaryfile.h"

#include "app/textlines.h"
#include "crypto/tencodedstream.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

QString DictionaryFile::SubFolder(int dictionary)
{
    static const char* const kNames[kDictionaryCount] = {"Italiano", "Inglese", "Latino"};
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
    const bool isLetter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!isLetter || dictionary < 0 || dictionary >= kDictionaryCount)
        return {};
    const QDir folder(QDir(programFolder).filePath(QString::fromLatin1(kFolder) + QLatin1Char('/') + SubFolder(dictionary)));
    const QString name = Prefix(dictionary) + letter.toUpper() + QStringLiteral(".vdt");
    const QString path = folder.filePath(name);
    if (QFileInfo::exists(path))
        return path;
    for (const QString& entry : folder.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return path;
}

bool DictionaryFile::LoadBytes(const QString& path, std::uint8_t streamKey, QByteArray& out)
{
    out.clear();
    TEncodedStream file(path, streamKey);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    out = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        out.clear();
        return false;
    }
    return true;
}

QList<QByteArray> DictionaryFile::Load(const QString& path, std::uint8_t streamKey, bool* missing)
{
    QByteArray bytes;
    const bool read = LoadBytes(path, streamKey, bytes);
    if (missing)
        *missing = !read;
    return read ? TextLines::Split(bytes) : QList<QByteArray>();
}

bool DictionaryFile::Save(const QString& path, const QList<QByteArray>& words, std::uint8_t streamKey,
                          QString* error)
{
    QByteArray text;
    for (const QByteArray& w : words)
        text += w + "\r\n";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(TEncodedStream::Scramble(std::move(text), streamKey)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}
