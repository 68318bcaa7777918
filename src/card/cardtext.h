#pragma once

#include "card/cardmodel.h"
#include "crypto/securebytes.h"

#include <QString>

// The card's plaintext: Windows-1252 lines, each ended by CR LF:
//   T, E, A, "1", N                  header counts (tree, entry, alphabet, key, image lines)
//   T tree lines                     depth TABs + group name, tree order
//   E entry lines                    per record: caption, then TAB + value for each field
//   A alphabet lines
//   the wrapped session key
//   N node image lines               decimal image index per node
// Built and parsed in memory only; the text never touches the disk.
class CardText {
public:
    // The whole text. Fails (false, error set) when a value holds a character Windows-1252
    // cannot store; line breaks inside a value are stored as blanks.
    static bool BuildCardPlaintext(const CardModel& card, const QString& wrappedSessionKey, SecureBytes& out,
                                   QString* error = nullptr);

    // Parses the text into out and the session-key line into wrappedSessionKey. Every header
    // count is checked against the lines present and every tree level against the node
    // before it; on any failure nothing is written to out or wrappedSessionKey.
    // Tolerances: CR, LF or CR LF line ends; leading TABs and blanks are tree levels; the
    // last of several key lines wins; field lines are trimmed; "@n" lines set the current
    // record's list image; field lines before the first caption are ignored; a first image
    // line that does not begin with a digit is dropped; records are upgraded
    // (UpgradeCardRecords) and ListIndex is rebuilt.
    static bool ParseCardPlaintext(ByteView text, CardModel& out, QString& wrappedSessionKey,
                                   QString* error = nullptr);

    // Records of the older 14-field format (and any short record) are padded to 20 fields
    // with "----"; an entry stamp with a two-digit year (17 characters) gets "20" inserted
    // after its sixth character.
    static void UpgradeCardRecords(QList<EntryRecord>& records);
};
