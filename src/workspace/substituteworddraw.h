#pragma once

#include <QString>

class RandomSource;

// The substitute word of a new entry: a random line of a random dictionary file
// ("Dizionari/Italiano/It", "Dizionari/Inglese/Uk" or "Dizionari/Latino/Lt" + letter + ".vdt",
// Windows-1252 lines through the encoded stream).
class SubstituteWordDraw {
public:
    // The drawn word. A file without words is passed over for another one, so the word is empty
    // only when no dictionary file holds a word.
    static QString Draw(const QString& programFolder, RandomSource& random);
    // The file for dictionary d (0..2) and letter index (0..25).
    static QString DictionaryPath(const QString& programFolder, int dictionary, int letter);
};
