/*
 * These tests run EntryAccept's insert and modify steps with real session keys, so the stored
 * password field must decrypt back to the typed text. Insert either refuses and leaves the list
 * alone, or appends one 20-field record and files it in the group's ListIndex. Modify returns an
 * optional flag: empty when refused, false when nothing counts as changed and true otherwise. The
 * entry stamp is rewritten on every accepted modify.
 */
#include "workspace/entryaccept.h"

#include "card/sessionkeys.h"
#include "crypto/tlbrijndael.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The three ciphers are declared before keys, so they exist when SessionKeys is built from them.
// The constructor makes the session passphrase and then the key before any encrypt or decrypt.
struct Keys {
    TLbRijndael Rin1{cmCBC, ks256}, Rinpas{cmCBC, ks256}, Lbrd{cmCBC, ks256};
    SessionKeys keys{{Rin1, Rinpas, Lbrd}, AsBytes(std::string_view("secret"))};
    Keys()
    {
        EXPECT_TRUE(keys.MakeSessionPassphrase());
        EXPECT_TRUE(keys.MakeSessionKey());
    }
};

// Insert and expiry dates are equal, which yields expiry flag "N". Together with now, they give
// the stamp "01/03/2024 09.08.07".
EntryInput Input(std::string_view password)
{
    EntryInput in;
    in.identifier = "Mail";
    in.site = "https://mail.example";
    in.userName = "me";
    in.password = ToSecure(AsBytes(password));
    in.substituteWord = "Apple";
    in.typingLines = {"me", "secret"};
    in.insertDate = QDate(2024, 3, 1);
    in.expiryDate = QDate(2024, 3, 1);
    in.now = QTime(9, 8, 7);
    in.strengthValue = "60";
    in.icon = "3";
    in.strengthClass = "MEDIA";
    in.dictionaryName = "Italiano";
    in.strengthPerChar = "5.00";
    in.dictionaryIndex = "0";
    return in;
}

// This copies the decrypted bytes into a QByteArray so they can be compared with a string literal.
QByteArray Bytes(const SecureBytes& s) { return QByteArray(reinterpret_cast<const char*>(s.data()), qsizetype(s.size())); }

} // namespace

TEST(EntryAccept, InsertStoresTheTwentyFieldsWithTheEncryptedPassword)
{
    Keys k;
    GroupModel groups = GroupModel::NewCard();
    QList<EntryRecord> records;
    // A four-character password is refused and no record is appended.
    EXPECT_FALSE(EntryAccept::AcceptInsert(Input("1234"), 2, "Internet", k.keys, records, groups));
    EXPECT_TRUE(records.isEmpty());

    EntryInput in = Input("hunter2");
    // Empty identifier, site and user name are stored as "----", as the first three fields show.
    in.identifier.clear();
    in.site.clear();
    in.userName.clear();
    ASSERT_TRUE(EntryAccept::AcceptInsert(in, 2, "Internet", k.keys, records, groups));
    ASSERT_EQ(records.size(), 1);
    const EntryRecord& r = records[0];
    EXPECT_EQ(r.GroupTag, " ");
    EXPECT_EQ(r.FieldCount(), 20);
    EXPECT_EQ(r.Fields().mid(0, 3), (QStringList{"----", "----", "----"}));
    EXPECT_EQ(Bytes(k.keys.DecryptPassword(r.Field(Password))), "hunter2");
    EXPECT_EQ(r.Field(GroupNodeIndex), "2");
    EXPECT_EQ(r.Field(GroupName), "Internet");
    EXPECT_EQ(r.Field(EntryStamp), "01/03/2024 09.08.07");
    // Each typing line is written followed by a dash, so {"me","secret"} becomes "me-secret-".
    EXPECT_EQ(r.Field(TypingTexts), "me-secret-");
    EXPECT_EQ(r.Field(ExpiryFlag), "N");
    EXPECT_EQ(r.Field(Reserved4), "----");
    // ListIndex gets one entry per record, holding the group node index 2 passed to the insert.
    EXPECT_EQ(groups.ListIndex, QList<int>{2});
}

TEST(EntryAccept, ModifyTellsChangesAndAlwaysRestamps)
{
    Keys k;
    GroupModel groups = GroupModel::NewCard();
    QList<EntryRecord> records;
    EntryInput in = Input("hunter2");
    in.expiryDate = QDate(2025, 1, 1);
    ASSERT_TRUE(EntryAccept::AcceptInsert(in, 2, "Internet", k.keys, records, groups));
    // The baseline holds the dates as the form left them, the typing lines and whether the stamps
    // were touched. Modify compares the input against these to decide what counts as changed.
    EntryBaseline base{in.insertDate, in.insertDate, in.typingLines, false};

    // Nothing touched: not changed, but the stamp takes the time of this accept.
    in.now = QTime(10, 0, 0);
    // A new dictionary name alone does not count as a change and is not written.
    in.dictionaryName = "English";
    EntryRecord r = records[0];
    EXPECT_EQ(EntryAccept::AcceptModify(in, base, k.keys, r), false);
    EXPECT_EQ(r.Field(EntryStamp), "01/03/2024 10.00.00");
    EXPECT_EQ(r.Field(DictionaryName), "Italiano"); // only written with a change
    EXPECT_EQ(r.Field(GroupNodeIndex), "2");

    struct Case {
        const char* name;
        std::function<void(EntryInput&, EntryBaseline&)> change;
    };
    const Case cases[] = {
        {"password", [](EntryInput& i, EntryBaseline&) { i.password = ToSecure(AsBytes(std::string_view("hunter3"))); }},
        {"user name", [](EntryInput& i, EntryBaseline&) { i.userName = "you"; }},
        {"typing text", [](EntryInput& i, EntryBaseline&) { i.typingLines = {"x"}; }},
        {"expiry date", [](EntryInput& i, EntryBaseline&) { i.expiryDate = QDate(2026, 1, 1); }},
        {"insertion picker", [](EntryInput&, EntryBaseline& b) { b.insertDateAsLeft = QDate(2020, 1, 1); }},
        {"stamps touched", [](EntryInput&, EntryBaseline& b) { b.datesTouched = true; }},
    };
    // Each case copies the input and the baseline, so exactly one thing differs from the unchanged
    // run. Each must report a change and so also write the new dictionary name.
    for (const Case& c : cases) {
        EntryInput changedInput = in;
        EntryBaseline changedBase = base;
        c.change(changedInput, changedBase);
        EntryRecord copy = records[0];
        EXPECT_EQ(EntryAccept::AcceptModify(changedInput, changedBase, k.keys, copy), true) << c.name;
        EXPECT_EQ(copy.Field(DictionaryName), "English") << c.name;
    }

    // An upgraded record without an expiry stamp gets one and counts as changed.
    r = records[0];
    // The expiry stamp comes from the expiry date and the accept time: 01/01/2025 with 10.00.00.
    // The flag is "S" because the expiry date differs from the insert date of 01/03/2024.
    r.SetField(ExpiryStamp, "----");
    EXPECT_EQ(EntryAccept::AcceptModify(in, base, k.keys, r), true);
    EXPECT_EQ(r.Field(ExpiryStamp), "01/01/2025 10.00.00");
    EXPECT_EQ(r.Field(ExpiryFlag), "S");

    // A short password leaves the record alone.
    r = records[0];
    // A refused modify returns an empty optional, and the record still compares equal to the
    // stored one.
    EXPECT_FALSE(EntryAccept::AcceptModify(Input("abc"), base, k.keys, r).has_value());
    EXPECT_EQ(r, records[0]);
}
