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

// Where a card text breaks what every writer guarantees. The format has no checksum, so these
// are signs, not proof: the text still reads, and the caller lets the user decide whether to
// open it. Only the first sign in text order is kept.
struct CardDamage {
    enum class Check {
        None,
        Counts,           // the header's counts do not match the lines (or the key count is not 1)
        ImageCountNotANumber, // header line 5 (the number of image lines) is not a number
        ImageLines,       // an image line is not a number, or their number is not the header's
        AfterLastLine,    // bytes after the last line end, or a last line without its end
        ControlCharacter, // a control character, a lone CR or LF, or a byte that is no character
        FieldCount,       // a record without 20 fields (14 in the older format), or a field line before any record
        PasswordNotBlocks, // a password field that is not Base64 of whole cipher blocks
        SessionKeyLength, // the session key line unwraps to a key of another length than the writer's
        SessionKeyUnproven, // the passwords bear the session key out too little to tell it from a wrong one
        PasswordKey,      // a password that fails under the card's session key: its final block is not
                          // sound, or (on a card of this program's) its tag fails
    };
    enum class Section { Header, Tree, Entries, Alphabet, Key, Images, End };

    Check check = Check::None;
    Section section = Section::Header;
    qint64 line = -1; // line of the text, from 0
    int group = -1;   // the group's node index: the tree line's, or the record's group (field 5)
    int record = -1;  // record index, from 0
    int field = -1;   // field of the record; -1 for its caption line

    // Every record within reach of a sign (a flipped bit garbles its cipher block and flips
    // the same bit in the next one), in record order. A password within reach is marked
    // damaged: it no longer decrypts, so it is never shown as another password.
    struct Place {
        int record = -1;
        int group = -1;         // the record's group index as read
        int field = -1;         // the first field holding a foreign byte; -1 for the caption or none
        bool password = false;  // its password was marked damaged
    };
    QList<Place> places;

    bool Found() const { return check != Check::None; }
    // What and where, for diagnostics (not shown to the user as it stands).
    QString Describe() const;
};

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
    // (UpgradeCardRecords) and ListIndex is rebuilt. Header line 5 (the number of image lines)
    // is not needed for reading.
    // With damage given, the text is also checked against what the writer guarantees (see
    // CardDamage); a sign of damage does not stop the parse.
    static bool ParseCardPlaintext(ByteView text, CardModel& out, QString& wrappedSessionKey,
                                   QString* error = nullptr, CardDamage* damage = nullptr);

    // True for a byte a line of the text can hold: anything but a line end, a control
    // character other than TAB, DEL and the five bytes Windows-1252 leaves undefined.
    static bool CarriedInLine(std::uint8_t b);

    // A stored password marked as damaged: the mark is no Base64 character, so the field never
    // decrypts (nor passes the reader's password check), and the stored text stays behind it.
    // The mark lives only in memory: BuildCardPlaintext writes the stored text without it.
    static constexpr char kDamagedPasswordMark = '!';
    static QString MarkPasswordDamaged(const QString& stored);

    // Records of the older 14-field format (and any short record) are padded to 20 fields
    // with "----"; an entry stamp with a two-digit year (17 characters) gets "20" inserted
    // after its sixth character.
    static void UpgradeCardRecords(QList<EntryRecord>& records);
};
