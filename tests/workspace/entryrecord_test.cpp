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

// Fields are kept as Latin-1 bytes while every character fits and as UTF-16 otherwise; a
// record changes form as its values do, and its fields read alike either way.
TEST(EntryRecord, FieldsKeepTheirValuesAcrossByteAndWideForms)
{
    EntryRecord r;
    r.SetFields({"alpha", QString::fromUtf8("caf\u00e9"), "12", "----"});
    EXPECT_FALSE(r.FieldView(1).IsWide());
    r.SetField(Site, QString::fromUtf8("\u03a9mega")); // same length: no longer Latin-1
    EXPECT_TRUE(r.FieldView(Site).IsWide());
    EXPECT_EQ(r.Fields(), (QStringList{"alpha", QString::fromUtf8("\u03a9mega"), "12", "----"}));
    EXPECT_EQ(r.FieldView(2).toInt(), 12);
    r.SetField(Site, "beta");
    EXPECT_FALSE(r.FieldView(Site).IsWide());
    EXPECT_EQ(r.Fields(), (QStringList{"alpha", "beta", "12", "----"}));

    // A view compares by its characters, whatever the form on either side.
    EntryRecord wide;
    wide.SetFields({"alpha", "beta", QString::fromUtf8("\u20ac")});
    EXPECT_TRUE(wide.FieldView(0).IsWide());
    EXPECT_TRUE(wide.FieldView(0) == r.FieldView(0));
    EXPECT_TRUE(r.FieldView(0).startsWith(u"alp"));
    EXPECT_FALSE(r.FieldView(0).startsWith(u"alphabet"));
    EXPECT_FALSE(wide == r);

    // Fields longer than the small ends allow.
    for (const int size : {255, 256, 65535, 70000}) {
        EntryRecord big;
        big.SetFields({"a", QString(size, QLatin1Char('x')), "z"});
        EXPECT_EQ(big.Field(1).size(), size);
        EXPECT_EQ(big.Field(2), "z") << size;
        big.SetField(0, QString::fromUtf8("\u4e2d"));
        EXPECT_EQ(big.Field(1), QString(size, QLatin1Char('x')));
        EXPECT_EQ(big.Field(2), "z") << size;
    }
}

// Copies share the text until one changes: a change, in place or not, never shows in another.
TEST(EntryRecord, CopiesStayIndependent)
{
    EntryRecord a;
    a.SetFields({"one", "two", "three"});
    EntryRecord b = a;
    b.SetField(1, "TWO"); // same length: written in place only when the record holds its text alone
    EXPECT_EQ(a.Field(1), "two");
    EXPECT_EQ(b.Field(1), "TWO");
    b.SetField(1, "2"); // b alone now: in place or not, a is untouched
    b.SetField(1, "x");
    EXPECT_EQ(a.Fields(), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(b.Fields(), (QStringList{"one", "x", "three"}));

    EntryRecord moved = std::move(b);
    EXPECT_EQ(moved.Field(1), "x");
    a = moved;
    moved.SetField(0, "ONE");
    EXPECT_EQ(a.Field(0), "one");
    a.ClearFields();
    EXPECT_EQ(a.FieldCount(), 0);
    EXPECT_EQ(moved.Field(0), "ONE");
}
