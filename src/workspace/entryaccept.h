#pragma once

#include "crypto/securebytes.h"
#include "card/entryrecord.h"
#include "card/groupmodel.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

class SessionKeys;

// What the entry editor hands over when the user accepts an entry.
struct EntryInput {
    QString identifier;
    QString site;
    QString userName;
    SecureBytes password; // clear, Windows-1252 bytes; wiped when the input is freed
    QString substituteWord;
    QStringList typingLines;
    QString recipe;
    QDate insertDate;
    QDate expiryDate;
    QTime now; // the time of the accept
    QString strengthValue;   // field 8
    QString icon;            // field 9
    QString strengthClass;   // field 10
    QString dictionaryName;  // field 11
    QString strengthPerChar; // field 12
    QString dictionaryIndex; // field 13
};

// What the editor kept when it loaded the record it modifies.
struct EntryBaseline {
    QDate insertDateAsLoaded;
    QDate insertDateAsLeft;  // the insertion picker as the user left it
    QStringList typingLines; // the typing-text lines as loaded
    bool datesTouched = false; // a picker or the "Now" button changed a stamp
};

// The entry editor's accept without the window.
class EntryAccept {
public:
    static constexpr int kMinPasswordLength = 5;

    // Appends a record filed under groupNode (named groupName); the password is encrypted under
    // the session key; ListIndex is rebuilt. False (nothing done) for a password shorter than
    // five characters.
    static bool AcceptInsert(const EntryInput& input, int groupNode, const QString& groupName, SessionKeys& keys,
                             QList<EntryRecord>& records, GroupModel& groups);

    // Rewrites the record (its group and caption stay). Returns whether the entry changed in a
    // way that marks the card modified, or nothing (record untouched) for a short password.
    // The entry stamp is rewritten at every accept.
    static std::optional<bool> AcceptModify(const EntryInput& input, const EntryBaseline& baseline,
                                            SessionKeys& keys, EntryRecord& record);

private:
    static QString OrEmptyMark(const QString& value);
};
