#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>
#include <QVarLengthArray>

#include <optional>
#include <span>

// Field positions of an entry record, in the order the card stores them.
enum EntryField : int {
    Identifier = 0,
    Site = 1,
    UserName = 2,
    Password = 3,       // ciphertext under the session key (Base64 text)
    SubstituteWord = 4,
    GroupNodeIndex = 5, // absolute index of the group's node in tree order
    GroupName = 6,
    EntryStamp = 7,     // insertion date + time of the last accept; data, not a unique key
    StrengthValue = 8,
    EntryIcon = 9,
    StrengthClass = 10,
    DictionaryName = 11,
    StrengthPerChar = 12,
    DictionaryIndex = 13,
    ExpiryStamp = 14,
    TypingTexts = 15,
    TypingRecipe = 16,
    ExpiryFlag = 17,
    Reserved4 = 18,
    Reserved5 = 19,
};

// One password entry: a caption (the group tag) and its text fields in fixed order.
// Records are addressed by their position in the card's record list.
//
// The fields live in one string, one after the other, with the end of each kept beside it:
// a card holds hundreds of thousands of fields, and one allocation per record (rather than
// per field) keeps opening and closing it cheap. Field(i) copies one field out; FieldView(i)
// looks at it in place until the record next changes.
class EntryRecord {
public:
    static constexpr int kFieldCount = 20;
    // Records of the older card format stop after field 13.
    static constexpr int kOldFieldCount = 14;
    // The value of an empty identifier, site, user name, typing text and reserved field.
    static QString Empty() { return QStringLiteral("----"); }

    QString GroupTag;   // caption
    int listImage = -1; // list image set by an "@n" line of the card; -1 when none

    // Normally kFieldCount; a record read from a card holds as many fields as it had lines.
    int FieldCount() const { return static_cast<int>(ends_.size()); }
    // Field i; an empty string when there is no such field.
    QString Field(int i) const { return FieldView(i).toString(); }
    QStringView FieldView(int i) const
    {
        if (i < 0 || i >= ends_.size())
            return {};
        const qsizetype start = i == 0 ? 0 : ends_[i - 1];
        return QStringView(text_).sliced(start, qsizetype(ends_[i]) - start);
    }
    // Every field back to back, in one view; FieldView(i) lies within it.
    QStringView PackedFields() const { return text_; }
    // Sets field i, first adding "----" fields up to it when the record is shorter.
    void SetField(int i, const QString& value);
    // Adds a field after the last one.
    void AppendField(QStringView value);
    // Adds "----" fields until the record holds count fields.
    void PadFields(int count = kFieldCount);
    // All fields as a list (a copy), and all fields replaced.
    QStringList Fields() const;
    void SetFields(const QStringList& values);
    // Every field removed; room kept for `characters` characters in `count` fields.
    void ClearFields(qsizetype characters = 0, int count = kFieldCount);
    // All fields replaced by the fields packed back to back in `packed`, field i ending at
    // ends[i] (a reader that decodes a record in one go). Ends that run backwards or past the
    // text are clamped, and text after the last end is dropped.
    void SetPackedFields(QString packed, std::span<const qsizetype> ends);

    // The group index of field 5, or -1 when it is not a decimal number.
    int GroupIndex() const;

    // "dd/MM/yyyy hh.mm.ss", the form every stamp is written in.
    static QString FormatStamp(const QDateTime& moment);
    static QString FormatStamp(QDate date, QTime time);
    // Reads "dd/MM/yyyy hh.mm.ss" and the older "dd/MM/yy hh.mm.ss": the card format writes
    // "20" before a two-digit year, so "75" is 2075. With dateAlone a date without its time
    // ("dd/MM/yyyy", "dd/MM/yy", as the card panel's labels show dates) reads as midnight.
    // Blanks may stand around the text, and day, month and time parts may have one digit.
    // The one reader of the card's date-time texts.
    static std::optional<QDateTime> ParseStamp(QStringView text, bool dateAlone = false);
    static std::optional<QDateTime> ParseStamp(const QString& text, bool dateAlone = false)
    {
        return ParseStamp(QStringView(text), dateAlone);
    }
    // The date of a stamp alone, read by the same rule (no time zone lookup: a whole card is
    // classified by its expiry dates at every recount).
    static std::optional<QDate> ParseStampDate(QStringView text, bool dateAlone = false);

    // Typing-text lines joined as the card keeps them: each line followed by "-";
    // "----" when there are no lines.
    static QString EncodeTypingTexts(const QStringList& lines);
    // Characters other than "-" are collected; each "-" ends one line ("----" gives four
    // empty lines, which encode back to "----").
    static QStringList DecodeTypingTexts(const QString& stored);
    // "S" when the expiry date differs from the insertion date, "N" when they are equal.
    static QString ExpiryFlagFor(QDate insertion, QDate expiry);

    bool operator==(const EntryRecord& other) const;

private:
    static bool ReadStamp(QStringView text, bool dateAlone, QDate& date, QTime& time);

    // End offsets in 32 bits (a record holds far fewer than 4 Gi characters): half the room
    // of full-width offsets, which a card pays once per field.
    using End = quint32;

    QString text_;                          // the fields, back to back, without spare room
    QVarLengthArray<End, kFieldCount> ends_; // end of each field in text_
};
