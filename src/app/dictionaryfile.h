#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "foundation/textlines.h"

#include <array>
#include <optional>
#include <vector>

class RandomSource;

// `DictionaryFile`: the word list of one language and one initial letter, in the program
// folder under "Dizionari/<language>/<prefix><letter>.vdt"; Windows-1252 lines ending in CR LF,
// stored through the encoded stream. Names in the dictionary folder compare without regard to
// case, so "itc.vdt", "ItC.vdt" and "itC.vdt" are one file.
class DictionaryFile {
public:
    static constexpr int kDictionaryCount = 3; // 0 Italian, 1 English, 2 Latin
    static constexpr const char* kFolder = "Dizionari";

    static QString SubFolder(int dictionary); // "Italiano", "Inglese", "Latino"
    static QString Prefix(int dictionary);    // "it", "uk", "lt"

    // The file of a dictionary (0..2) and an initial letter "a".."z" or "A".."Z": the existing
    // file whose name matches without regard to case, else the spelling prefix + upper-case
    // letter + ".vdt". Empty for another dictionary number or initial.
    static QString PathOf(const QString& programFolder, int dictionary, QChar letter);

    // The words of a file, as stored (Windows-1252 bytes, line ends removed; CR, LF or CR LF).
    // A missing or unreadable file gives no words and *missing = true.
    static QList<QByteArray> Load(const QString& path, bool* missing = nullptr);
    // The whole unscrambled file; false when it is missing or unreadable.
    static bool LoadBytes(const QString& path, QByteArray& out);
    // Writes the words, each followed by CR LF, through the encoded stream, atomically.
    static bool Save(const QString& path, const QList<QByteArray>& words, QString* error = nullptr);

    // `count` words, each a random line of the letter file of a random dictionary and letter
    // (the decoy words of key files). A missing or empty file is passed over for another draw;
    // when no dictionary gives a word, a word of random letters stands in, so there are always
    // `count` words and none is empty.
    static QList<QByteArray> DrawWords(const QString& programFolder, int count, RandomSource& random);
};

// The lines of one letter file, read once: its unscrambled bytes and where each line lies, so a
// word is drawn without splitting the file again. Line i is line i of DictionaryFile::Load.
class DictionaryLetterWords {
public:
    // Nothing (no words) when the file is missing or unreadable.
    static DictionaryLetterWords Load(const QString& path);

    qsizetype Count() const { return static_cast<qsizetype>(lines_.size()); }
    bool IsEmpty() const { return lines_.empty(); }
    QByteArray Word(qsizetype i) const;

private:
    QByteArray bytes_;
    std::vector<TextLines::Span> lines_;
};

// Every letter file of the dictionaries under one program folder, each read at its first use
// and kept: whoever draws many words (the generator while its window is open, a key file's
// decoys) reads a file once. Changes made to a file afterwards are not seen.
class DictionaryWordCache {
public:
    explicit DictionaryWordCache(QString programFolder) : folder_(std::move(programFolder)) {}

    const QString& ProgramFolder() const { return folder_; }
    // The words of a dictionary (0..2) and initial "A".."Z" or "a".."z"; no words for any other.
    const DictionaryLetterWords& Letter(int dictionary, QChar letter);

private:
    static constexpr int kLetters = 26;
    QString folder_;
    std::array<std::optional<DictionaryLetterWords>, DictionaryFile::kDictionaryCount * kLetters> loaded_;
    DictionaryLetterWords none_;
};
