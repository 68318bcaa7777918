#pragma once

#include <QString>

#include <optional>

class DictionaryWordCache;
class RandomSource;

// The dictionary suggestion shown beside a generated password: a word of the chosen dictionary
// without its last character, followed by its index in its file ("casa" at index 41 gives
// "cas41"), in upper case or lower case as the classes allow.
class DictionarySuggestion {
public:
    struct Result {
        QString text;       // Lab_utildiz
        QString lengthText; // Lab_numdiz
        QChar letter;       // Lab_vocab
    };

    // The suggestion of word at index: upper-cased when upper; lower-cased when the class code
    // holds no upper case (flagDizio false); upper-cased when the code is exactly 3.
    static QString Format(const QString& word, int index, bool upper, bool flagDizio, int classCode);
    // Its length k against the length setting: "k + (L-k)", "k - (k-L)" or "k".
    static QString LengthText(int k, int length);
    // Draws a coin and a letter, takes that letter's file of dictionary (0 Italian, 1 English,
    // 2 Latin) from the cache (read there at its first use) and draws a word. Nothing when the
    // file is missing, unreadable or empty.
    static std::optional<Result> Suggest(DictionaryWordCache& dictionaries, int dictionary, RandomSource& random,
                                         bool flagDizio, int classCode, int length);
};
