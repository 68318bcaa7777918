#include "card/cardtext.h"

#include "foundation/cp1252codec.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <thread>
#include <vector>

namespace {

QByteArray Bytes(const SecureBytes& s) { return QByteArray(reinterpret_cast<const char*>(s.data()), qsizetype(s.size())); }

QStringList Lines(const SecureBytes& s)
{
    QString text = QString::fromLatin1(Bytes(s));
    EXPECT_TRUE(text.endsWith("\r\n"));
    text.chop(2);
    return text.split("\r\n");
}

EntryRecord Record(int group, const QString& id)
{
    EntryRecord r;
    r.GroupTag = " ";
    for (int i = 0; i < EntryRecord::kFieldCount; ++i)
        r.AppendField(QStringLiteral("f%1").arg(i));
    r.SetField(Identifier, id);
    r.SetField(GroupNodeIndex, QString::number(group));
    r.SetField(EntryStamp, "01/02/2009 10.11.12");
    return r;
}

// The worked card: a root with two groups, images 97, 0 and 1, one entry, no alphabet.
CardModel SmallCard()
{
    CardModel card;
    card.groups.nodes = {{"Root", 0}, {"Computer", 1}, {"Internet", 1}};
    card.groups.ListBox11 = {97, 0, 1};
    card.records.append(Record(1, "Mail"));
    card.groups.RebuildListIndex(card.records);
    return card;
}

bool Parse(const QByteArray& text, CardModel& out, QString& key, QString* error = nullptr)
{
    return CardText::ParseCardPlaintext(AsBytes(text), out, key, error);
}

} // namespace

TEST(CardText, WorkedExampleLineForLine)
{
    SecureBytes text;
    ASSERT_TRUE(CardText::BuildCardPlaintext(SmallCard(), "KEY==", text));
    QStringList expected{"3", "21", "0", "1", "3", "Root", "\tComputer", "\tInternet", " "};
    for (int i = 0; i < 20; ++i)
        expected.append("\t" + SmallCard().records[0].Field(i));
    expected << "KEY==" << "97" << "0" << "1";
    EXPECT_EQ(expected.size(), 33);
    EXPECT_EQ(Lines(text), expected);
}

TEST(CardText, RoundTripKeepsEverything)
{
    CardModel card = SmallCard();
    card.groups.nodes.append({"Sub", 2});
    card.groups.ListBox11.append(40);
    card.records.append(Record(3, QString::fromUtf8("Caf\u00e9 \u20ac")));
    card.records.append(Record(0, "Root entry"));
    for (int i = 0; i < 64; ++i)
        card.Listalfa.append(QStringLiteral("A  %1").arg(i));
    card.groups.RebuildListIndex(card.records);

    SecureBytes text;
    ASSERT_TRUE(CardText::BuildCardPlaintext(card, "KEY", text));
    // Windows-1252 bytes: the euro sign is one byte, 0x80.
    EXPECT_TRUE(Bytes(text).contains("Caf\xe9 \x80"));

    CardModel back;
    QString key;
    QString error;
    ASSERT_TRUE(CardText::ParseCardPlaintext(AsBytes(text), back, key, &error)) << error.toStdString();
    EXPECT_EQ(back, card);
    EXPECT_EQ(key, "KEY");
}

// Only the search-result group the program put on screen stays out of the card. A last
// top-level group that merely carries its picture (a card written elsewhere) is a real group:
// it and its entries are written back.
TEST(CardText, OnlyTheProgramsOwnSearchGroupStaysOutOfTheCard)
{
    CardModel card = SmallCard();
    card.groups.nodes.append({"Trovate", 0});
    card.groups.ListBox11.append(GroupModel::kSearchGroupImage);
    card.records.append(Record(3, "Nel gruppo"));
    card.groups.RebuildListIndex(card.records);
    SecureBytes text;
    ASSERT_TRUE(CardText::BuildCardPlaintext(card, "KEY", text));
    CardModel back;
    QString key;
    ASSERT_TRUE(Parse(Bytes(text), back, key));
    EXPECT_EQ(back, card);
    EXPECT_FALSE(back.groups.HasSearchGroup());

    CardModel shown = SmallCard();
    const int node = shown.groups.AddSearchGroup("Risultati");
    EXPECT_TRUE(shown.groups.IsSearchGroup(node));
    SecureBytes written;
    ASSERT_TRUE(CardText::BuildCardPlaintext(shown, "KEY", written));
    ASSERT_TRUE(Parse(Bytes(written), back, key));
    EXPECT_EQ(back.groups.nodes, SmallCard().groups.nodes);
}

TEST(CardText, NewCardWithoutRecordsOrAlphabet)
{
    CardModel card;
    card.groups = GroupModel::NewCard();
    SecureBytes text;
    ASSERT_TRUE(CardText::BuildCardPlaintext(card, "K", text));
    const QStringList lines = Lines(text);
    EXPECT_EQ(lines.mid(0, 5), (QStringList{"14", "0", "0", "1", "14"}));
    EXPECT_EQ(lines[19], "K"); // the key line follows the tree directly
    CardModel back;
    QString key;
    ASSERT_TRUE(CardText::ParseCardPlaintext(AsBytes(text), back, key));
    EXPECT_EQ(back, card);
}

TEST(CardText, WriterRefusesTextWindows1252CannotHoldAndFlattensLineBreaks)
{
    CardModel card = SmallCard();
    card.records[0].SetField(Site, "a\r\nb");
    SecureBytes text;
    ASSERT_TRUE(CardText::BuildCardPlaintext(card, "K", text));
    EXPECT_EQ(Lines(text)[10], "\ta  b");

    card.records[0].SetField(UserName, QString::fromUtf8("\u4e2d"));
    SecureBytes untouched{1, 2, 3};
    QString error;
    EXPECT_FALSE(CardText::BuildCardPlaintext(card, "K", untouched, &error));
    EXPECT_EQ(untouched, (SecureBytes{1, 2, 3}));
    EXPECT_FALSE(error.isEmpty());
}

TEST(CardText, EveryCharacterAtEveryPositionIsWrittenAndReadExactly)
{
    // Every Windows-1252 character (line breaks aside), at each position within a block of
    // sixteen, among plain letters: written as its own byte and read back as itself.
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            all.append(static_cast<char>(b));
    const QString allChars = Cp1252Codec::Decode(all);
    CardModel card = SmallCard();
    for (int k = 0; k < 17; ++k) {
        EntryRecord r = Record(1, QString(k + 1, QLatin1Char('x')) + allChars + QStringLiteral("end"));
        r.SetField(Site, QStringLiteral("s") + allChars.mid(k) + allChars.left(k) + QStringLiteral("s"));
        card.records.append(r);
    }
    card.Listalfa.append(QStringLiteral("a") + allChars + QStringLiteral("z"));
    card.groups.RebuildListIndex(card.records);

    SecureBytes text;
    ASSERT_TRUE(CardText::BuildCardPlaintext(card, "KEY", text));
    for (int k = 0; k < 17; ++k)
        EXPECT_TRUE(Bytes(text).contains("\t" + QByteArray(k + 1, 'x') + all + "end\r\n")) << k;
    CardModel back;
    QString key;
    ASSERT_TRUE(CardText::ParseCardPlaintext(AsBytes(text), back, key));
    EXPECT_EQ(back, card);

    // A character without a byte refuses the text wherever it stands; a line break becomes a
    // blank anywhere, and the card the program wrote reads back without a damage warning.
    for (const char16_t bad : {u'\u4e2d', u'\u0080', u'\u0100', u'\uffff'}) {
        for (int k = 0; k < 34; ++k) {
            CardModel refused = SmallCard();
            refused.records[0].SetField(UserName, QString(k, QLatin1Char('y')) + QChar(bad) + QString(20, QLatin1Char('y')));
            SecureBytes out;
            EXPECT_FALSE(CardText::BuildCardPlaintext(refused, "K", out)) << k;
        }
    }
    for (const char b : {'\r', '\n'}) {
        const QChar c = QLatin1Char(b);
        for (int k = 0; k < 17; ++k) {
            CardModel flat = SmallCard();
            flat.records[0].SetField(UserName, QString(k, QLatin1Char('z')) + c + QString(20, QLatin1Char('z')));
            // A password as the writer stores it, so that only the user name could show damage.
            flat.records[0].SetField(Password, "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWY=");
            SecureBytes out;
            ASSERT_TRUE(CardText::BuildCardPlaintext(flat, "K", out)) << b;
            ASSERT_EQ(Lines(out)[11], "\t" + QString(k, QLatin1Char('z')) + " " + QString(20, QLatin1Char('z'))) << b << " at " << k;
            CardModel read;
            QString readKey;
            QString error;
            CardDamage damage;
            ASSERT_TRUE(CardText::ParseCardPlaintext(AsBytes(out), read, readKey, &error, &damage)) << b;
            EXPECT_FALSE(damage.Found()) << b << " at " << k << damage.Describe().toStdString();
        }
    }
}

TEST(CardText, ReaderTolerances)
{
    CardModel card;
    QString key;
    // LF and CR line ends; blanks count as tree levels; trimmed fields (captions kept whole);
    // "@n" images; a field before the first caption is ignored; the last of two key lines
    // wins; a first image line that is no number is dropped.
    const QByteArray text = "3\n7\r0\r\n2\n4\n"
                            "Root\n Blank child\n\t\tGrandchild\n"
                            "\tstray\n  caption  \n\t  padded value \t\n@7\n\tb\n@x\nsecond\n"
                            "OLDKEY\nNEWKEY\n"
                            "junk\n97\n5\n6\n";
    QString error;
    ASSERT_TRUE(Parse(text, card, key, &error)) << error.toStdString();
    EXPECT_EQ(card.groups.nodes, (QList<GroupNode>{{"Root", 0}, {"Blank child", 1}, {"Grandchild", 2}}));
    ASSERT_EQ(card.records.size(), 2);
    EXPECT_EQ(card.records[0].GroupTag, "  caption  ");
    EXPECT_EQ(card.records[0].Field(0), "padded value");
    EXPECT_EQ(card.records[0].Field(1), "b");
    EXPECT_EQ(card.records[0].listImage, 0); // "@x": not a digit
    EXPECT_EQ(card.records[1].GroupTag, "second");
    EXPECT_EQ(key, "NEWKEY");
    EXPECT_EQ(card.groups.ListBox11, (QList<int>{97, 5, 6}));

    // An empty entry line is a record with an empty caption.
    ASSERT_TRUE(Parse("1\n2\n0\n1\n1\nR\n\n\tx\nK\n97\n", card, key));
    ASSERT_EQ(card.records.size(), 1);
    EXPECT_EQ(card.records[0].GroupTag, "");
}

TEST(CardText, OldFourteenFieldRecordsAreUpgraded)
{
    // An older card: 14 fields per record, two-digit years in the stamp.
    QByteArray text = "2\n30\n0\n1\n2\nRoot\n\tBanca\n";
    for (int r = 0; r < 2; ++r) {
        text += "Banca\n";
        for (int f = 0; f < 14; ++f)
            text += f == 7 ? (r == 0 ? "\t01/02/09 10.11.12\n" : "\t1/2/09 10.11.12\n")
                           : (f == 5 ? "\t1\n" : "\tv\n");
    }
    text += "KEY\n97\n9\n";
    CardModel card;
    QString key;
    ASSERT_TRUE(Parse(text, card, key));
    ASSERT_EQ(card.records.size(), 2);
    for (const EntryRecord& r : card.records) {
        EXPECT_EQ(r.FieldCount(), 20);
        for (int f = 14; f < 20; ++f)
            EXPECT_EQ(r.Field(f), "----");
    }
    EXPECT_EQ(card.records[0].Field(EntryStamp), "01/02/2009 10.11.12");
    EXPECT_EQ(card.records[1].Field(EntryStamp), "1/2/09 10.11.12"); // another length: left alone
    EXPECT_EQ(card.groups.ListIndex, (QList<int>{1, 1}));

    // Every short record is padded, not only up to the first short one.
    QList<EntryRecord> mixed{Record(0, "a"), Record(0, "b"), Record(0, "c")};
    mixed[1].SetFields(mixed[1].Fields().mid(0, 10));
    mixed[2].SetFields(mixed[2].Fields().mid(0, 14));
    CardText::UpgradeCardRecords(mixed);
    for (const EntryRecord& r : mixed)
        EXPECT_EQ(r.FieldCount(), 20);
    EXPECT_EQ(mixed[0], Record(0, "a"));
}

TEST(CardText, MalformedTextIsRejectedAndLeavesTheModelAlone)
{
    struct Case {
        const char* name;
        QByteArray text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"four header lines", "0\n0\n0\n1\n"},
        {"non-numeric header", "3x\n0\n0\n1\n0\nR\nK\n"},
        {"negative count", "-1\n0\n0\n1\n0\nK\n"},
        {"huge count", "99999999999999999999\n0\n0\n1\n0\nK\n"},
        {"tree count larger than lines", "9\n0\n0\n1\n0\nR\nK\n"},
        {"entry count larger than lines", "1\n21\n0\n1\n1\nR\nx\n\ta\nK\n97\n"},
        {"alphabet count larger than lines", "1\n0\n64\n1\n1\nR\nK\n"},
        {"no key line", "1\n0\n0\n0\n1\nR\n97\n"},
        {"tree level jump of two", "3\n0\n0\n1\n3\nR\n\tA\n\t\t\tB\nK\n97\n0\n0\n"},
    };
    for (const Case& c : cases) {
        CardModel card = SmallCard();
        QString key = "unchanged";
        QString error;
        EXPECT_FALSE(Parse(c.text, card, key, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_EQ(card, SmallCard()) << c.name;
        EXPECT_EQ(key, "unchanged") << c.name;
    }

    // A card with no alphabet lines, a card with no groups at all, and a text cut right
    // after the key line are all sound.
    CardModel card;
    QString key;
    EXPECT_TRUE(Parse("0\n0\n0\n1\n0\nK", card, key));
    EXPECT_EQ(card.groups.Count(), 0);
    EXPECT_EQ(key, "K");
}

namespace {

// A card as the writer leaves it: passwords are Base64 of whole cipher blocks.
CardModel SoundCard()
{
    CardModel card = SmallCard();
    card.records.append(Record(2, "Banca"));
    for (EntryRecord& r : card.records)
        r.SetField(Password, "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWY=");
    card.groups.RebuildListIndex(card.records);
    return card;
}

QByteArray SoundText()
{
    SecureBytes text;
    EXPECT_TRUE(CardText::BuildCardPlaintext(SoundCard(), "S0VZS0VZS0VZS0VZS0VZSw==", text));
    return Bytes(text);
}

} // namespace

TEST(CardText, ImageCountLineIsNotNeededForReading)
{
    QByteArray text = SoundText();
    const qsizetype at = text.indexOf("\r\n3\r\nRoot") + 2; // header line 5: "3"
    text[at] = 'x';
    CardModel card;
    QString key;
    CardDamage damage;
    QString error;
    ASSERT_TRUE(CardText::ParseCardPlaintext(AsBytes(text), card, key, &error, &damage)) << error.toStdString();
    EXPECT_EQ(card, SoundCard());
    EXPECT_EQ(damage.check, CardDamage::Check::ImageCountNotANumber);
    EXPECT_EQ(damage.section, CardDamage::Section::Header);
    EXPECT_EQ(damage.line, 4);
}

TEST(CardText, DamageChecksNameTheFirstSignAndWhereItIs)
{
    using Check = CardDamage::Check;
    using Section = CardDamage::Section;
    const QByteArray sound = SoundText();
    // Byte offsets of the second record's fields and of the last lines.
    const qsizetype banca = sound.indexOf("\tBanca\r\n");
    const qsizetype password2 = sound.indexOf("\tQUJD", banca);
    const qsizetype keyLine = sound.indexOf("S0VZ");
    struct Case {
        const char* name;
        QByteArray text;
        Check check;
        Section section;
        int group = -1;
        int record = -1;
        int field = -1;
    };
    auto replaced = [&](qsizetype at, qsizetype n, const QByteArray& with) {
        return QByteArray(sound).replace(at, n, with);
    };
    const Case cases[] = {
        {"key count 2", replaced(sound.indexOf("\r\n1\r\n3\r\n") + 2, 1, "2") + "97\r\n", Check::Counts, Section::Header},
        {"one image line more", sound + "5\r\n", Check::ImageLines, Section::Images},
        {"one image line less", sound.left(sound.size() - 3), Check::ImageLines, Section::End},
        {"image line not a number", replaced(sound.size() - 6, 1, "?"), Check::ImageLines, Section::Images},
        {"bytes after the last line", sound + "5", Check::AfterLastLine, Section::Images},
        {"last line end cut", sound.left(sound.size() - 2), Check::AfterLastLine, Section::Images},
        {"control character in a group", replaced(sound.indexOf("Internet") + 2, 1, "\x01"),
         Check::ControlCharacter, Section::Tree, 2},
        {"undefined byte in a group", replaced(sound.indexOf("Internet") + 2, 1, "\x81"), Check::ControlCharacter,
         Section::Tree, 2},
        {"DEL in a field", replaced(banca + 2, 1, "\x7f"), Check::ControlCharacter, Section::Entries, 2, 1, 0},
        {"lone LF in a group", replaced(sound.indexOf("Internet") + 2, 1, "\n"), Check::ControlCharacter,
         Section::Tree, 2},
        {"lone CR in the key", replaced(keyLine + 3, 1, "\r"), Check::ControlCharacter, Section::Key},
        {"password not whole blocks", replaced(password2 + 1, 44, "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZQ=="),
         Check::PasswordNotBlocks, Section::Entries, 2, 1, Password},
        {"password not Base64", replaced(password2 + 5, 1, "*"), Check::PasswordNotBlocks, Section::Entries, 2, 1,
         Password},
        // The second record's last field line gone, and the entry count with it.
        {"field line lost", replaced(keyLine - 6, 6, "").replace(3, 2, "41"), Check::FieldCount, Section::Entries, 2,
         1, -1},
    };
    for (const Case& k : cases) {
        CardModel card;
        QString key;
        QString error;
        CardDamage damage;
        ASSERT_TRUE(CardText::ParseCardPlaintext(AsBytes(k.text), card, key, &error, &damage))
            << k.name << ": " << error.toStdString();
        EXPECT_EQ(damage.check, k.check) << k.name << ": " << damage.Describe().toStdString();
        EXPECT_EQ(damage.section, k.section) << k.name << ": " << damage.Describe().toStdString();
        EXPECT_EQ(damage.group, k.group) << k.name;
        EXPECT_EQ(damage.record, k.record) << k.name;
        EXPECT_EQ(damage.field, k.field) << k.name;
    }

    // What the writer wrote carries no sign, in the older 14-field form too.
    CardModel card;
    QString key;
    CardDamage damage;
    ASSERT_TRUE(CardText::ParseCardPlaintext(AsBytes(sound), card, key, nullptr, &damage));
    EXPECT_FALSE(damage.Found()) << damage.Describe().toStdString();
    CardModel old = SoundCard();
    for (EntryRecord& r : old.records)
        r.SetFields(r.Fields().mid(0, EntryRecord::kOldFieldCount));
    SecureBytes oldText;
    ASSERT_TRUE(CardText::BuildCardPlaintext(old, "S0VZS0VZS0VZS0VZS0VZSw==", oldText));
    ASSERT_TRUE(CardText::ParseCardPlaintext(oldText, card, key, nullptr, &damage));
    EXPECT_FALSE(damage.Found()) << damage.Describe().toStdString();
}

// A record is read as bytes unless one of them stands for a character of another value (the
// bytes 0x80..0x9F that Windows-1252 defines): then it is read wide. Either way it reads as
// the characters the bytes stand for and is written back byte for byte, at every position
// within the reader's sixteen-byte copies.
TEST(CardText, HighBytesReadAsTheirCharactersInEitherForm)
{
    CardModel card = SmallCard();
    for (int b = 0x7F; b <= 0xA0; ++b) {
        for (int k = 0; k < 18; ++k) {
            const QByteArray bytes = QByteArray(k, 'x') + char(b) + "end";
            EntryRecord r = Record(1, Cp1252Codec::Decode(bytes));
            card.records.append(r);
            // The byte in the last field, blocks away from the caption, between plain records.
            EntryRecord late = Record(1, QStringLiteral("plain"));
            late.SetField(EntryRecord::kFieldCount - 1, Cp1252Codec::Decode(QByteArray(k, 'y') + char(b)));
            card.records.append(late);
            card.records.append(Record(2, QString(k, QLatin1Char('z'))));
        }
    }
    card.groups.RebuildListIndex(card.records);
    SecureBytes text;
    ASSERT_TRUE(CardText::BuildCardPlaintext(card, "KEY", text));
    CardModel back;
    QString key;
    ASSERT_TRUE(CardText::ParseCardPlaintext(AsBytes(text), back, key));
    ASSERT_EQ(back.records.size(), card.records.size());
    for (qsizetype i = 0; i < card.records.size(); ++i)
        ASSERT_EQ(back.records[i].Field(Identifier), card.records[i].Field(Identifier)) << i;
    EXPECT_EQ(back, card);
    EXPECT_EQ(back.groups.ListIndex, card.groups.ListIndex);
    SecureBytes again;
    ASSERT_TRUE(CardText::BuildCardPlaintext(back, "KEY", again));
    EXPECT_EQ(again, text);
}

// Line ends are found a block at a time: CR LF, LF and CR read alike wherever they fall, a
// CR LF split across two blocks included.
TEST(CardText, LineEndsAtEveryBlockPosition)
{
    for (int k = 0; k < 70; ++k) {
        CardModel card = SmallCard();
        card.records[0].SetField(Site, QString(k, QLatin1Char('s')));
        card.records.append(Record(2, QString(k + 1, QLatin1Char('i'))));
        card.groups.RebuildListIndex(card.records);
        SecureBytes built;
        ASSERT_TRUE(CardText::BuildCardPlaintext(card, "KEY", built));
        const QByteArray crlf = Bytes(built);
        QByteArray lf = crlf, cr = crlf, mixed;
        lf.replace("\r\n", "\n");
        cr.replace("\r\n", "\r");
        const QList<QByteArray> lines = crlf.split('\n');
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            mixed += lines[i].chopped(1) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
        for (const QByteArray& text : {crlf, lf, cr, mixed}) {
            CardModel back;
            QString key;
            CardDamage damage;
            ASSERT_TRUE(CardText::ParseCardPlaintext(AsBytes(text), back, key, nullptr, &damage)) << k;
            EXPECT_EQ(back, card) << k;
            EXPECT_EQ(key, "KEY") << k;
            // Lone line ends are a sign of damage, found before the records' own signs.
            EXPECT_EQ(damage.check == CardDamage::Check::ControlCharacter, text != crlf) << k;
        }
    }
}

// The records of a card read share one text: copies handed to other threads, and changes to
// any of them, leave the others as they were.
TEST(CardText, RecordsReadShareTheirTextSafely)
{
    CardModel card = SmallCard();
    for (int i = 0; i < 200; ++i)
        card.records.append(Record(1 + i % 2, QStringLiteral("Entry %1").arg(i, 4, 10, QLatin1Char('0'))));
    card.groups.RebuildListIndex(card.records);
    SecureBytes text;
    ASSERT_TRUE(CardText::BuildCardPlaintext(card, "KEY", text));
    CardModel read;
    QString key;
    ASSERT_TRUE(CardText::ParseCardPlaintext(AsBytes(text), read, key));
    ASSERT_EQ(read, card);

    // Each worker gets a list of its own (the lists' arrays are not what is shared here);
    // every record in them shares the text read.
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        CardModel own = read;
        own.records.detach();
        workers.emplace_back([copy = std::move(own), t]() mutable {
            for (qsizetype i = t; i < copy.records.size(); i += 4)
                copy.records[i].SetField(Identifier, copy.records[i].Field(Identifier).toUpper());
            CardModel again = copy;
            again.records.clear();
        });
    }
    // The same length as before: a block shared with other records is never written in place.
    read.records[1].SetField(Identifier, QStringLiteral("Entry XXXX"));
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(read.records[1].Field(Identifier), "Entry XXXX");
    read.records[1].SetField(Identifier, card.records[1].Field(Identifier));
    EXPECT_EQ(read, card);
}
