/*
 * Builds the dictionary suggestion. Suggest draws a case coin, a letter and a word index from the
 * random source, in that order, and takes the word from the cache. Format and LengthText then turn
 * the word into the texts shown.
 */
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
    // Later steps override earlier ones: flagDizio false lower-cases even after upper, and class
    // code 3 upper-cases in every case.
    if (classCode == 3)
        text = text.toUpper();
    return text;
}

QString DictionarySuggestion::LengthText(int k, int length)
{
    // Example: k 7 against length 10 gives "7 + 3"; k 12 gives "12 - 2".
    if (k < length)
        return QStringLiteral("%1 + %2").arg(k).arg(length - k);
    if (k > length)
        return QStringLiteral("%1 - %2").arg(k).arg(k - length);
    return QString::number(k);
}

std::optional<DictionarySuggestion::Result> DictionarySuggestion::Suggest(DictionaryWordCache& dictionaries,
                                                                          int dictionary, RandomSource& random,
                                                                          bool flagDizio, int classCode, int length)
{
    // An out-of-range dictionary returns before anything is drawn from random.
    if (dictionary < 0 || dictionary > 2)
        return std::nullopt;
    const bool upper = random.Below(2) == 1;
    const int letter = static_cast<int>(random.Below(26));
    const DictionaryLetterWords& words = dictionaries.Letter(dictionary, QChar(u'A' + letter));
    if (words.IsEmpty())
        return std::nullopt;
    // Below(Count) keeps the index within the letter's word list.
    const int index = static_cast<int>(random.Below(static_cast<std::uint32_t>(words.Count())));
    const QByteArray word = words.Word(index);
    if (word.isEmpty())
        return std::nullopt; // a blank line is no word
    Result result;
    result.text = Format(Cp1252Codec::Decode(word), index, upper, flagDizio, classCode);
    result.lengthText = LengthText(static_cast<int>(result.text.size()), length);
    result.letter = QChar(QLatin1Char('A').unicode() + letter);
    return result;
}
