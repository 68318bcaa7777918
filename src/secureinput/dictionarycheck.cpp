/*
 * Encodes the password as Windows-1252 bytes, opens the letter file that its first character names
 * in one dictionary or in each, and reports a hit when the bytes form a whole line of it. Missing
 * files are recorded in the verdict and announced once per checker, and the byte copy is wiped
 * after each check.
 */
#include "secureinput/dictionarycheck.h"

#include "app/dictionaryfile.h"
#include "crypto/securebytes.h"
#include "foundation/cp1252codec.h"

namespace {

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// The password as file bytes; empty when Windows-1252 cannot hold it (no line can match).
QByteArray WordBytes(QStringView password)
{
    bool ok = true;
    QString copy = password.toString();
    QByteArray bytes = Cp1252Codec::Encode(copy, &ok);
    SecureWipe(copy);
    if (!ok)
        SecureWipe(bytes);
    return bytes;
}

} // namespace

QString DictionaryVerdict::PanelText(bool protectedTyping) const
{
    if (!Hit)
        return {};
    return protectedTyping ? QStringLiteral("warning!") : Word;
}

DictionaryCheck::DictionaryCheck(QString programFolder) : programFolder_(std::move(programFolder))
{
}

bool DictionaryCheck::HoldsLine(const QByteArray& text, const QByteArray& word)
{
    if (word.isEmpty())
        return false;
    // Restarting at at + 1 visits every occurrence: in "cane\ncan" the "can" inside "cane" fails
    // the line-end test, and the one after the LF passes.
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        const qsizetype end = at + word.size();
        if ((at == 0 || IsLineEnd(text[at - 1])) && (end == text.size() || IsLineEnd(text[end])))
            return true;
    }
    return false;
}

bool DictionaryCheck::Match(const QByteArray& word, QChar first, int dictionary, DictionaryVerdict& v)
{
    const QString path = DictionaryFile::PathOf(programFolder_, dictionary, first);
    if (path.isEmpty())
        return false;
    // Set before loading, so a missing file still counts as looked up.
    v.LookedUp = true;
    QByteArray text;
    if (!DictionaryFile::LoadBytes(path, text)) {
        v.MissingFiles << path;
        // toldMissing_ lasts for the checker's life, so only the first missing file it ever meets
        // sets TellMissing.
        if (!toldMissing_) {
            toldMissing_ = true;
            v.TellMissing = true;
        }
        // True even though the file is missing: it counts as empty, and CheckAllDictionaries goes
        // on to the next dictionary.
        return true;
    }
    if (HoldsLine(text, word)) {
        v.Hit = true;
        v.Word = Cp1252Codec::Decode(word);
        v.Dictionary = dictionary;
    }
    return true;
}

DictionaryVerdict DictionaryCheck::CheckDictionary(QStringView password, int dictionary)
{
    DictionaryVerdict v;
    if (password.isEmpty())
        return v;
    QByteArray word = WordBytes(password);
    Match(word, password.front(), dictionary, v);
    SecureWipe(word);
    return v;
}

DictionaryVerdict DictionaryCheck::CheckAllDictionaries(QStringView password)
{
    DictionaryVerdict v;
    if (password.isEmpty())
        return v;
    QByteArray word = WordBytes(password);
    // Stops after the first hit, or when a dictionary has no path for the first character.
    for (int d = 0; d < DictionaryFile::kDictionaryCount && !v.Hit; ++d)
        if (!Match(word, password.front(), d, v))
            break;
    SecureWipe(word);
    return v;
}
