#include "generator/dictionarysuggestion.h"

#include "app/dictionaryfile.h"
#include "crypto/randomsource.h"
#include "foundation/cp1252codec.h"

QString DictionarySuggestion::Format(const QString& word, int index, bool upper, bool flagDizio, int classCode)
{
    QString text = word.left(word.size() - 1) + QString::number(index);
    if (upper)
        text = text.toUpper();
    if (!flagDizio)
        text = text.toLower();
    if (classCode == 3)
        text = text.toUpper();
    return text;
}

QString DictionarySuggestion::LengthText(int k, int length)
{
    if (k < length)
        return QStringLiteral("%1 + %2").arg(k).arg(length - k);
    if (k > length)
        return QStringLiteral("%1 - %2").arg(k).arg(k - length);
    return QString::number(k);
}

std::optional<DictionarySuggestion::Result> DictionarySuggestion::Suggest(const QString& programFolder,
                                                                          int dictionary, RandomSource& random,
                                                                          bool flagDizio, int classCode, int length)
{
    if (dictionary < 0 || dictionary > 2)
        return std::nullopt;
    const bool upper = random.Below(2) == 1;
    const int letter = static_cast<int>(random.Below(26));
    const QList<QByteArray> words =
        DictionaryFile::Load(DictionaryFile::PathOf(programFolder, dictionary, QChar(u'A' + letter)));
    if (words.isEmpty())
        return std::nullopt;
    const int index = static_cast<int>(random.Below(static_cast<std::uint32_t>(words.size())));
    if (words.at(index).isEmpty())
        return std::nullopt; // a blank line is no word
    Result result;
    result.text = Format(Cp1252Codec::Decode(words.at(index)), index, upper, flagDizio, classCode);
    result.lengthText = LengthText(static_cast<int>(result.text.size()), length);
    result.letter = QChar(QLatin1Char('A').unicode() + letter);
    return result;
}
