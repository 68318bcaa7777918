#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// The outcome of a dictionary check of one password.
struct DictionaryVerdict {
    bool Hit = false;          // `Lab_diz`
    QString Word;              // the matching line
    int Dictionary = -1;       // 0 Italian, 1 English, 2 Latin: where the word was found
    bool LookedUp = false;     // at least one letter file was consulted
    QStringList MissingFiles;  // letter files that were missing or unreadable (treated as empty)
    bool TellMissing = false;  // the first missing file this checker met: tell the user once

    // `Pnl_dizio`: the word, "warning!" while protected typing hides the password, or nothing.
    QString PanelText(bool protectedTyping) const;
};

// The dictionary check of a password field: the password's first character names one letter
// file per dictionary, and the password is a hit when it equals one of its lines exactly (case
// and blanks count). Each check reads the file afresh; nothing is cached between checks.
// A host hands a hit to StrengthMeter::ApplyDictionaryHit.
class DictionaryCheck {
public:
    explicit DictionaryCheck(QString programFolder);

    // Button "1": `LoadDictionaryLetter` and `MatchDictionaryWord` in the chosen dictionary (0..2;
    // any other choice looks nothing up).
    DictionaryVerdict CheckDictionary(QStringView password, int dictionary);
    // Button "3": `CheckAllDictionaries`: Italian, English, then Latin, stopping at the first
    // hit. A missing file counts as empty and the next dictionary is still checked.
    DictionaryVerdict CheckAllDictionaries(QStringView password);

    // True when word is one whole line of the text (lines end in CR, LF or CR LF).
    static bool HoldsLine(const QByteArray& text, const QByteArray& word);

private:
    // Looks the password's bytes up in one dictionary; false when nothing could be looked up.
    bool Match(const QByteArray& word, QChar first, int dictionary, DictionaryVerdict& v);

    QString programFolder_;
    bool toldMissing_ = false;
};
