#include "workspace/substituteworddraw.h"

#include "app/dictionaryfile.h"
#include "crypto/randomsource.h"
#include "foundation/cp1252codec.h"

QString SubstituteWordDraw::DictionaryPath(const QString& programFolder, int dictionary, int letter)
{
    return DictionaryFile::PathOf(programFolder, dictionary, QChar(u'A' + letter));
}

QString SubstituteWordDraw::Draw(const QString& programFolder, RandomSource& random)
{
    const int dictionary = static_cast<int>(random.Below(3));
    const int letter = static_cast<int>(random.Below(26));
    QList<QByteArray> lines = DictionaryFile::Load(DictionaryPath(programFolder, dictionary, letter));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return {};
    return Cp1252Codec::Decode(lines.at(static_cast<int>(random.Below(static_cast<std::uint32_t>(lines.size())))));
}
