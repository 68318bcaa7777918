#include "card/entryrecord.h"

#include <gtest/gtest.h>

TEST(EntryRecord, StampsAreWrittenWithFourDigitYearsAndReadInBothForms)
{
    const QDateTime t(QDate(2009, 2, 1), QTime(10, 11, 12));
    EXPECT_EQ(EntryRecord::FormatStamp(t), "01/02/2009 10.11.12");
    EXPECT_EQ(EntryRecord::ParseStamp("01/02/2009 10.11.12"), t);
    EXPECT_EQ(EntryRecord::ParseStamp("01/02/09 10.11.12"), t);
    EXPECT_EQ(EntryRecord::ParseStamp(" 1/2/2009  10.11.12 "), t);
    EXPECT_FALSE(EntryRecord::ParseStamp("01/02/209 10.11.12").has_value());
    EXPECT_FALSE(EntryRecord::ParseStamp("01/02/2009 10.11.12x").has_value());
    for (const char* bad : {"", "----", "31/02/2009 10.11.12", "01/02/2009", "01-02-2009 10:11:12",
                            "01/02/2009 25.00.00"})
        EXPECT_FALSE(EntryRecord::ParseStamp(bad).has_value()) << bad;
}

// The card format writes "20" before a two-digit year: every two-digit year is 20yy.
TEST(EntryRecord, TwoDigitYearsAreReadAsTwentyYY)
{
    struct Case {
        const char* text;
        int year;
    };
    const Case cases[] = {{"01/01/00 10.00.00", 2000}, {"01/01/49 10.00.00", 2049}, {"01/01/50 10.00.00", 2050},
                          {"01/01/75 10.00.00", 2075}, {"01/01/99 10.00.00", 2099}, {"01/01/75", 2075}};
    for (const Case& c : cases) {
        const auto read = EntryRecord::ParseStamp(QString::fromLatin1(c.text), true);
        ASSERT_TRUE(read.has_value()) << c.text;
        EXPECT_EQ(read->date().year(), c.year) << c.text;
    }
    // A date alone is read only when asked for, as midnight.
    EXPECT_FALSE(EntryRecord::ParseStamp("12/12/2026").has_value());
    EXPECT_EQ(EntryRecord::ParseStamp("12/12/2026", true), QDateTime(QDate(2026, 12, 12), QTime(0, 0)));
    EXPECT_FALSE(EntryRecord::ParseStamp("31/02/2026", true).has_value());
}

TEST(EntryRecord, TypingTextsAndExpiryFlag)
{
    EXPECT_EQ(EntryRecord::EncodeTypingTexts({"user", "pass"}), "user-pass-");
    EXPECT_EQ(EntryRecord::EncodeTypingTexts({}), "----");
    EXPECT_EQ(EntryRecord::DecodeTypingTexts("user-pass-"), (QStringList{"user", "pass"}));
    // "----" reads back as four empty lines, which are stored again as "----".
    const QStringList four = EntryRecord::DecodeTypingTexts("----");
    EXPECT_EQ(four, QStringList(4, QString()));
    EXPECT_EQ(EntryRecord::EncodeTypingTexts(four), "----");

    EXPECT_EQ(EntryRecord::ExpiryFlagFor(QDate(2024, 1, 1), QDate(2024, 1, 1)), "N");
    EXPECT_EQ(EntryRecord::ExpiryFlagFor(QDate(2024, 1, 1), QDate(2023, 1, 1)), "S");
}

TEST(EntryRecord, FieldAccess)
{
    EntryRecord r;
    EXPECT_EQ(r.Field(5), QString());
    EXPECT_EQ(r.GroupIndex(), -1);
    r.SetField(GroupNodeIndex, "12");
    EXPECT_EQ(r.FieldCount(), 6);
    EXPECT_EQ(r.Field(0), "----");
    EXPECT_EQ(r.GroupIndex(), 12);
    r.SetField(GroupNodeIndex, "-3");
    EXPECT_EQ(r.GroupIndex(), -1);
}

TEST(EntryRecord, FieldsKeepTheirValuesWhenAnotherChangesSize)
{
    EntryRecord r;
    r.SetFields({"alpha", "", "gamma", "delta"});
    r.SetField(1, "a much longer beta");
    r.SetField(2, "");
    r.SetField(0, "A");
    EXPECT_EQ(r.Fields(), (QStringList{"A", "a much longer beta", "", "delta"}));
    EXPECT_EQ(r.FieldView(3), u"delta");
    EXPECT_EQ(r.Field(4), QString());
    EXPECT_EQ(r.Field(-1), QString());

    EntryRecord same;
    for (const char* v : {"A", "a much longer beta", "", "delta"})
        same.AppendField(QString::fromLatin1(v));
    EXPECT_EQ(r, same);
    same.SetField(2, "x");
    EXPECT_NE(r, same);

    r.PadFields();
    EXPECT_EQ(r.FieldCount(), EntryRecord::kFieldCount);
    EXPECT_EQ(r.Field(19), "----");

}
