#include "workspace/substituteworddraw.h"

#include "foundation/cp1252codec.h"
#include "crypto/randomsource.h"
#include "crypto/tencodedstream.h"

#include <QDir>
#include <QFileInfo>

QString SubstituteWordDraw::DictionaryPath(const QString& programFolder, int dictionary, int letter)
{
    static const char* const kFolders[3] = {"Dizionari/Italiano/It", "Dizionari/Inglese/Uk", "Dizionari/Latino/Lt"};
    const QString name = QString::fromLatin1(kFolders[dictionary]) + QChar(QLatin1Char('A').unicode() + letter)
                       + QStringLiteral(".vdt");
    const QString path = QDir(programFolder).filePath(name);
    if (QFileInfo::exists(path))
        return path;
    // The extension in any case.
    const QFileInfo info(path);
    for (const QString& entry : info.dir().entryList(QDir::Files))
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return info.dir().filePath(entry);
    return path;
}

QString SubstituteWordDraw::Draw(const QString& programFolder, RandomSource& random, std::uint8_t streamKey)
{
    const int dictionary = static_cast<int>(random.Below(3));
    const int letter = static_cast<int>(random.Below(26));
    TEncodedStream file(DictionaryPath(programFolder, dictionary, letter), streamKey);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QList<QByteArray> lines;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return {};
    return Cp1252Codec::Decode(lines.at(static_cast<int>(random.Below(static_cast<std::uint32_t>(lines.size())))));
}
