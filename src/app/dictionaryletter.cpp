/*
 * Loads one dictionary letter file for the options window and appends words to it. A state tells a
 * missing file from one that failed to read, and Add writes through DictionaryFile::Save only when
 * the state is not Unreadable.
 */
#include "app/dictionaryletter.h"

#include "app/dictionaryfile.h"

#include <QFileInfo>

bool DictionaryLetter::IsWord(const QString& word)
{
    if (word.isEmpty())
        return false;
    for (const QChar c : word)
        if (c < QLatin1Char('a') || c > QLatin1Char('z'))
            return false;
    return true;
}

DictionaryLetter DictionaryLetter::Load(const QString& programFolder, int dictionary, const QString& word)
{
    DictionaryLetter letter;
    if (!IsWord(word))
        return letter;
    letter.path_ = DictionaryFile::PathOf(programFolder, dictionary, word.at(0));
    if (letter.path_.isEmpty())
        return letter;
    const QFileInfo info(letter.path_);
    // A dangling symbolic link is not treated as missing: it goes on to the read and ends
    // Unreadable rather than being written over.
    if (!info.exists() && !info.isSymLink())
        return letter;
    bool missing = false;
    letter.words_ = DictionaryFile::Load(letter.path_, &missing);
    letter.state_ = missing ? State::Unreadable : State::Loaded;
    if (missing)
        letter.words_.clear();
    return letter;
}

bool DictionaryLetter::Contains(const QString& word) const
{
    return words_.contains(word.toLatin1());
}

bool DictionaryLetter::Add(const QString& word, QString* error)
{
    if (path_.isEmpty() || state_ == State::Unreadable || !IsWord(word) || Contains(word))
        return false;
    // The list is changed on a copy and kept only after a good save, so a failed write leaves
    // words_ as it is on disk.
    QList<QByteArray> words = words_;
    words.append(word.toLatin1());
    if (!DictionaryFile::Save(path_, words, error))
        return false;
    words_ = std::move(words);
    state_ = State::Loaded;
    return true;
}
