#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class RandomSource;

// The personal substitution alphabet: each of the 62 characters A-Z, a-z, 0-9 (positions 0-25,
// 26-51, 52-61) has a distinct symbol from a pool of 188, with a creation date and a validity of
// 7 to 30 days. The card keeps it as 64 lines (Listalfa): one line per character (the character,
// then its symbol), the creation date (dd/MM/yyyy) and the validity days.
class PersonalAlphabet {
public:
    static constexpr int kCharacters = 62;
    static constexpr int kLines = kCharacters + 2;
    static constexpr int kMinValidity = 7;
    static constexpr int kMaxValidity = 30;

    static QChar CharacterAt(int position);
    static int PositionOf(QChar c); // -1 outside A-Z, a-z, 0-9
    // The pool grid's 189 lines, column by column: line 0 empty, then "!" to "~" and the
    // Windows-1252 characters 161 to 254.
    static const QStringList& Pool();

    PersonalAlphabet();

    // From the card's lines; a card without an alphabet gives an empty one (validity 7). The date
    // and validity are taken only when the date line reads as a date.
    static PersonalAlphabet Load(const QStringList& lines);
    // 62 distinct symbols drawn without repetition from the pool through the random source,
    // created today.
    static PersonalAlphabet Random(RandomSource& random, QDate today, int validity);

    QString Symbol(int position) const { return symbols_.value(position); }
    // The position holding symbol, -1 when none.
    int HolderOf(const QString& symbol) const;
    // Gives a pool symbol to a character; refused when another character holds it.
    bool Assign(int position, const QString& symbol);
    void Clear(int position);
    void ClearAll();
    bool IsEmpty() const;
    // Every character has a symbol and no symbol is held twice.
    bool IsComplete() const;

    std::optional<QDate> Created() const { return created_; }
    void SetCreated(std::optional<QDate> date) { created_ = date; }
    int Validity() const { return validity_; }
    void SetValidity(int days);

    // The lines the card stores: only a complete alphabet, dated today when it has no date.
    std::optional<QStringList> Store(QDate today) const;

    // The protected print: letters and digits through their symbols, everything else unchanged.
    QString Map(QStringView text) const;
    // The test field: the symbols of the text's letters and digits, other characters dropped.
    QString Translate(QStringView text) const;

    bool operator==(const PersonalAlphabet&) const = default;

private:
    QStringList symbols_; // 62, empty where none
    std::optional<QDate> created_;
    int validity_ = kMinValidity;
};

// How long the stored alphabet stays valid, as the card panel and the alphabet window show it.
struct AlphabetExpiry {
    enum class State { Normal, FewDays, OneDay, Expired };

    QDate created;
    int validity = 0;
    int elapsed = 0;   // days since the creation
    int daysLeft = 0;  // validity - elapsed, never below 0
    QDate expires;
    State state = State::Normal;

    // From the card's lines; nothing when the card has no dated alphabet.
    static std::optional<AlphabetExpiry> Of(const QStringList& lines, QDate today);
    // Language rows: the state word ("Normale", "Pochi giorni", "Un giorno", "Attenzione") and
    // the alphabet state ("Attivo", "Scaduto").
    int WarningRow() const;
    int ActiveRow() const { return state == State::Expired ? 193 : 191; }
    // The alphabet window's status icon.
    int WindowIcon() const;
};
