#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One letter file of a dictionary as the options window maintains it: the words under one
// initial, whether the file was there, and adding a word. Only a missing file counts as empty;
// a file that is there but cannot be read is never written over.
class DictionaryLetter {
public:
    enum class State { Loaded, Missing, Unreadable };

    // A word the dictionaries take: one or more of the letters "a" to "z", nothing else.
    static bool IsWord(const QString& word);

    // The letter file of word's initial in dictionary (0..2); no file for a word that is not a word.
    static DictionaryLetter Load(const QString& programFolder, int dictionary, const QString& word);

    State state() const { return state_; }
    const QString& path() const { return path_; }
    const QList<QByteArray>& words() const { return words_; }
    bool Contains(const QString& word) const;

    // Appends word and writes the file (atomically). Refused, writing nothing, for a word that is
    // not a word, is already there, or when the file could not be read.
    bool Add(const QString& word, QString* error = nullptr);

private:
    State state_ = State::Missing;
    QString path_;
    QList<QByteArray> words_;
};
