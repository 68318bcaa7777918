/*
 * Turns the entry editor's accepted input into a card record. AcceptInsert builds a new record and
 * appends it. AcceptModify rewrites an existing record in place and reports whether the edit
 * should mark the card modified. Both refuse a password shorter than kMinPasswordLength before
 * touching anything. Both store empty text fields as the record's empty mark and pass the clear
 * password through the session keys, so only the encrypted text is written into the record.
 */
#include "workspace/entryaccept.h"

#include "card/sessionkeys.h"

QString EntryAccept::OrEmptyMark(const QString& value)
{
    // Empty text is stored as EntryRecord::Empty() rather than as an empty string, so AcceptModify
    // compares mapped values against mapped values.
    return value.isEmpty() ? EntryRecord::Empty() : value;
}

bool EntryAccept::AcceptInsert(const EntryInput& input, int groupNode, const QString& groupName, SessionKeys& keys,
                               QList<EntryRecord>& records, GroupModel& groups)
{
    // The size counts bytes of the Windows-1252 buffer, one per character, so a four-character
    // password returns false and leaves records and groups untouched.
    if (input.password.size() < static_cast<std::size_t>(kMinPasswordLength))
        return false;
    EntryRecord r;
    r.GroupTag = QStringLiteral(" ");
    // Twenty fields in record order. Both stamps share the accept time in input.now, and the last
    // two fields are written as empty marks.
    r.SetFields({OrEmptyMark(input.identifier),
                OrEmptyMark(input.site),
                OrEmptyMark(input.userName),
                keys.EncryptPassword(input.password),
                input.substituteWord,
                QString::number(groupNode),
                groupName,
                EntryRecord::FormatStamp(input.insertDate, input.now),
                input.strengthValue,
                input.icon,
                input.strengthClass,
                input.dictionaryName,
                input.strengthPerChar,
                input.dictionaryIndex,
                EntryRecord::FormatStamp(input.expiryDate, input.now),
                EntryRecord::EncodeTypingTexts(input.typingLines),
                input.recipe,
                EntryRecord::ExpiryFlagFor(input.insertDate, input.expiryDate),
                EntryRecord::Empty(),
                EntryRecord::Empty()});
    records.append(r);
    // The index is rebuilt after the append so that the new record, now last in the list, is
    // included.
    groups.RebuildListIndex(records);
    return true;
}

std::optional<bool> EntryAccept::AcceptModify(const EntryInput& input, const EntryBaseline& baseline,
                                              SessionKeys& keys, EntryRecord& record)
{
    // Returning nullopt here means no field of the record has been written yet.
    if (input.password.size() < static_cast<std::size_t>(kMinPasswordLength))
        return std::nullopt;
    const QString identifier = OrEmptyMark(input.identifier);
    const QString site = OrEmptyMark(input.site);
    const QString userName = OrEmptyMark(input.userName);

    // Encrypt first: a damaged stored password must not leave the record half written.
    const QString encrypted = keys.EncryptPassword(input.password);
    // A stored password that does not read is replaced by the new one.
    const std::optional<SecureBytes> stored = keys.TryDecryptPassword(record.Field(Password));
    // A stored password that fails to decrypt counts as changed without any comparison.
    bool changed = !stored || *stored != input.password;

    // Evaluation stops once changed is true. The insertion date is judged from the baseline (as
    // left against as loaded), not from the stored stamp, whose time part is rewritten at every
    // accept.
    changed = changed || input.icon != record.Field(EntryIcon) || identifier != record.Field(Identifier)
           || site != record.Field(Site) || userName != record.Field(UserName)
           || input.substituteWord != record.Field(SubstituteWord)
           || baseline.insertDateAsLeft != baseline.insertDateAsLoaded || input.typingLines != baseline.typingLines
           || input.recipe != record.Field(TypingRecipe) || baseline.datesTouched;

    const QString storedExpiry = record.Field(ExpiryStamp);
    // A missing expiry stamp, one that does not parse, or one whose date differs from the typed
    // expiry counts as changed. Only the date is compared, never the time.
    if (storedExpiry == EntryRecord::Empty()) {
        changed = true;
    } else {
        const auto storedStamp = EntryRecord::ParseStamp(storedExpiry);
        if (!storedStamp || storedStamp->date() != input.expiryDate)
            changed = true;
    }

    // These fields are written whatever changed says, so the stamps take the new time even when
    // false is returned.
    record.SetField(Identifier, identifier);
    record.SetField(Site, site);
    record.SetField(UserName, userName);
    record.SetField(Password, encrypted);
    record.SetField(SubstituteWord, input.substituteWord);
    record.SetField(EntryStamp, EntryRecord::FormatStamp(input.insertDate, input.now));
    record.SetField(StrengthValue, input.strengthValue);
    record.SetField(EntryIcon, input.icon);
    record.SetField(StrengthClass, input.strengthClass);
    // The dictionary name and index keep their stored values unless something counted as changed.
    if (changed) {
        record.SetField(DictionaryName, input.dictionaryName);
        record.SetField(DictionaryIndex, input.dictionaryIndex);
    }
    record.SetField(StrengthPerChar, input.strengthPerChar);
    record.SetField(ExpiryStamp, EntryRecord::FormatStamp(input.expiryDate, input.now));
    record.SetField(TypingTexts, EntryRecord::EncodeTypingTexts(input.typingLines));
    record.SetField(TypingRecipe, input.recipe);
    record.SetField(ExpiryFlag, EntryRecord::ExpiryFlagFor(input.insertDate, input.expiryDate));
    record.PadFields();
    return changed;
}
