/*
 * Tests the per-letter dictionary files and the lookups that DictionaryCheck makes in them. The
 * files are written with DictionaryFile::Save and read back either through Load or directly
 * through TEncodedStream. Each dictionary number and initial letter has its own file, whose path
 * PathOf resolves. The tests check what the fixture build wrote and how Save and Load round-trip.
 * They also cover whole-word lookups per language, the ordered search across all dictionaries, and
 * how missing files are reported.
 */
#include "app/dictionaryfile.h"
#include "foundation/cp1252codec.h"
#include "crypto/tencodedstream.h"
#include "secureinput/dictionarycheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixture folder laid out by the build, passed in through a compile definition.
const QString kFixture = QStringLiteral(NORVELLA_DICTIONARY_FIXTURE);

// Decodes a file with TEncodedStream alone, without DictionaryFile::Load, so the expectations
// check the bytes on disk rather than Load's parsing. A file that cannot be opened yields an empty
// list.
QList<QByteArray> ReadThroughStream(const QString& path)
{
    TEncodedStream in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = in.readAll().split('\n');
    for (QByteArray& l : lines)
        l.chop(l.endsWith('\r') ? 1 : 0);
    // A file ending in a newline splits into a trailing empty element, and this drops it. Only
    // that one element goes, so a blank line inside the file is kept.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A file must exist for every dictionary and every letter A–Z, even a letter with no words.
TEST(DictionaryFiles, BuildScriptWritesEveryLetterFileWithTheWordsAPasswordWouldMatch)
{
    for (int d = 0; d < DictionaryFile::kDictionaryCount; ++d)
        for (char16_t l = u'A'; l <= u'Z'; ++l)
            EXPECT_TRUE(QFile::exists(DictionaryFile::PathOf(kFixture, d, QChar(l)))) << d << " " << char(l);

    // Trimmed, case kept, in list order, repeats and words no check can reach left out: the
    // 41-character word, the one starting with an accented letter, the digits.
    EXPECT_EQ(ReadThroughStream(DictionaryFile::PathOf(kFixture, 0, u'c')),
              (QList<QByteArray>{"casa", "Cane", "cane"}));
    EXPECT_EQ(ReadThroughStream(DictionaryFile::PathOf(kFixture, 0, u'p')), QList<QByteArray>{"perch\xe9"});
    // Lowercase initials find the same files as the uppercase ones used above.
    EXPECT_EQ(ReadThroughStream(DictionaryFile::PathOf(kFixture, 0, u'z')), QList<QByteArray>{"zucchero"});
    EXPECT_EQ(ReadThroughStream(DictionaryFile::PathOf(kFixture, 0, u'a')), QList<QByteArray>{"abbastanza"});
    // Words Windows-1252 cannot hold are left out; the others keep their accents.
    EXPECT_EQ(ReadThroughStream(DictionaryFile::PathOf(kFixture, 1, u'd')), QList<QByteArray>{});
    // Dictionary 1 is the English list, the one the lookups below use for "apple".
    EXPECT_EQ(ReadThroughStream(DictionaryFile::PathOf(kFixture, 1, u'n')), QList<QByteArray>{"na\xefve"});
    // Latin headwords: the index's database entries skipped, ligatures also spelled out.
    EXPECT_EQ(ReadThroughStream(DictionaryFile::PathOf(kFixture, 2, u'c')),
              (QList<QByteArray>{"c\xe6lum", "caelum", "centum milia"}));
    // Dictionary 2 is the Latin list.
    EXPECT_EQ(ReadThroughStream(DictionaryFile::PathOf(kFixture, 2, u'a')), (QList<QByteArray>{"abhinc", "aqua"}));
}

// Save must write each word followed by CRLF, including the last one, and then scramble the whole
// text.
TEST(DictionaryFiles, SaveAndLoadRoundTripThroughTheEncodedStream)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("itq.vdt"));
    const QList<QByteArray> words{"quadro", "qu\xe0", "quasi niente"};
    ASSERT_TRUE(DictionaryFile::Save(path, words));
    EXPECT_EQ(ReadThroughStream(path), words);
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // Compares the raw file with the scrambled form of the expected plain text, so the on-disk
    // format is pinned independently of the stream's reader.
    EXPECT_EQ(raw.readAll(), TEncodedStream::Scramble("quadro\r\nqu\xe0\r\nquasi niente\r\n"));

    // Written through the stream with lone CR and LF ends, read back by Load.
    {
        // The block ends the stream's lifetime before Load opens the same path.
        TEncodedStream out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // A lone CR, a lone LF and a final word with no ending must each still split into separate
        // words.
        out.write("uno\rdue\nultimo");
    }
    // Starts true so the check below proves that Load cleared it for an existing file.
    bool missing = true;
    EXPECT_EQ(DictionaryFile::Load(path, &missing),
              (QList<QByteArray>{"uno", "due", "ultimo"}));
    EXPECT_FALSE(missing);
    // An absent file gives an empty list and sets the flag, rather than failing.
    EXPECT_TRUE(DictionaryFile::Load(dir.filePath(QStringLiteral("none.vdt")), &missing).isEmpty());
    EXPECT_TRUE(missing);
}

TEST(DictionaryFiles, NamesCompareWithoutRegardToCase)
{
    QTemporaryDir dir;
    // The folder and file names are chosen in this case, and PathOf must still return this exact
    // path when asked with either case of the initial.
    QDir().mkpath(dir.filePath(QStringLiteral("Dizionari/Italiano")));
    const QString lower = dir.filePath(QStringLiteral("Dizionari/Italiano/itc.vdt"));
    ASSERT_TRUE(DictionaryFile::Save(lower, {"casa"}));
    EXPECT_EQ(DictionaryFile::PathOf(dir.path(), 0, u'c'), lower);
    EXPECT_EQ(DictionaryFile::PathOf(dir.path(), 0, u'C'), lower);
    // No file for another initial, dictionary number or character.
    EXPECT_TRUE(DictionaryFile::PathOf(dir.path(), 3, u'c').isEmpty());
    EXPECT_TRUE(DictionaryFile::PathOf(dir.path(), 0, u'1').isEmpty());
    // Only A–Z initials have files, so a digit or an accented initial resolves to nothing.
    EXPECT_TRUE(DictionaryFile::PathOf(dir.path(), 0, QChar(0xE0)).isEmpty());
}

// Each case checks one dictionary. The match is exact and case-sensitive on whole words, and on a
// hit the verdict's Word repeats the password.
TEST(DictionaryCheck, HitsWordsOfEachLanguageAndMissesOthers)
{
    DictionaryCheck check(kFixture);
    const struct {
        const char* name;
        QString password;
        int dictionary; // button "1" with this choice
        bool hit;
    } one[] = {
        {"Italian word", QStringLiteral("casa"), 0, true},
        {"capital initial names the same file", QStringLiteral("Cane"), 0, true},
        {"case counts", QStringLiteral("Casa"), 0, false},
        {"accented Italian word", QStringLiteral("perch\u00e9"), 0, true},
        {"apostrophe", QStringLiteral("L'Italia"), 0, true},
        {"English word in the Italian list", QStringLiteral("apple"), 0, false},
        {"English word", QStringLiteral("apple"), 1, true},
        {"possessive", QStringLiteral("zebra's"), 1, true},
        {"blank inside", QStringLiteral("ice cream"), 1, true},
        {"Latin word", QStringLiteral("aqua"), 2, true},
        {"ligature spelled out", QStringLiteral("caelum"), 2, true},
        {"a prefix of a word", QStringLiteral("cas"), 0, false},
        {"a word with more after it", QStringLiteral("casa1"), 0, false},
        {"random string", QStringLiteral("xq7Zr!k"), 0, false},
        {"random letters", QStringLiteral("qwzzkvj"), 1, false},
    };
    for (const auto& c : one) {
        const DictionaryVerdict v = check.CheckDictionary(c.password, c.dictionary);
        EXPECT_TRUE(v.LookedUp) << c.name;
        EXPECT_EQ(v.Hit, c.hit) << c.name;
        EXPECT_EQ(v.Word, c.hit ? c.password : QString()) << c.name;
        EXPECT_TRUE(v.MissingFiles.isEmpty()) << c.name;
    }

    // Button "3": Italian, English, Latin; the first hit names its dictionary.
    EXPECT_EQ(check.CheckAllDictionaries(QStringLiteral("xilofono")).Dictionary, 0);
    EXPECT_EQ(check.CheckAllDictionaries(QStringLiteral("xylophone")).Dictionary, 1);
    EXPECT_EQ(check.CheckAllDictionaries(QStringLiteral("xiphias")).Dictionary, 2);
    EXPECT_FALSE(check.CheckAllDictionaries(QStringLiteral("xyzzy")).Hit);

    // A first character other than a letter looks nothing up, with either button.
    for (const QString& p : {QStringLiteral("1990"), QStringLiteral("!casa"), QStringLiteral("\u00e0ncora")}) {
        EXPECT_FALSE(check.CheckDictionary(p, 0).LookedUp);
        EXPECT_FALSE(check.CheckAllDictionaries(p).LookedUp);
    }
    // A negative dictionary number is not looked up at all.
    EXPECT_FALSE(check.CheckDictionary(QStringLiteral("casa"), -1).LookedUp);
}

// When the display is protected, the panel shows "warning!" instead of the matched word, and a
// miss leaves the panel empty.
TEST(DictionaryCheck, PanelShowsTheWordOrWarningWhileProtected)
{
    DictionaryCheck check(kFixture);
    const DictionaryVerdict hit = check.CheckDictionary(QStringLiteral("casa"), 0);
    EXPECT_EQ(hit.PanelText(false), QStringLiteral("casa"));
    EXPECT_EQ(hit.PanelText(true), QStringLiteral("warning!"));
    EXPECT_TRUE(check.CheckDictionary(QStringLiteral("cosa"), 0).PanelText(false).isEmpty());
}

// Only the English and Latin files for "a" are written, so the Italian one is absent.
TEST(DictionaryCheck, MissingFileCountsAsEmptyTheNextDictionaryIsCheckedAndTheUserToldOnce)
{
    QTemporaryDir dir;
    for (int d = 1; d < 3; ++d) {
        const QString path = DictionaryFile::PathOf(dir.path(), d, u'a');
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(DictionaryFile::Save(path, {d == 1 ? "apple" : "aqua"}));
    }
    DictionaryCheck check(dir.path());
    // The Italian file of "a" is missing: English and Latin are still consulted.
    const DictionaryVerdict english = check.CheckAllDictionaries(QStringLiteral("apple"));
    EXPECT_TRUE(english.Hit);
    EXPECT_EQ(english.Dictionary, 1);
    EXPECT_EQ(english.MissingFiles, QStringList{DictionaryFile::PathOf(dir.path(), 0, u'a')});
    EXPECT_TRUE(english.TellMissing);

    const DictionaryVerdict latin = check.CheckAllDictionaries(QStringLiteral("aqua"));
    EXPECT_EQ(latin.Dictionary, 2);
    // The same missing file is still listed in every verdict, but TellMissing is set only on the
    // first verdict from this DictionaryCheck object.
    EXPECT_EQ(latin.MissingFiles.size(), 1);
    EXPECT_FALSE(latin.TellMissing); // told once

    // The English "b" file is also absent. It is listed, but the user is still not told again.
    const DictionaryVerdict none = check.CheckDictionary(QStringLiteral("bosco"), 1);
    EXPECT_FALSE(none.Hit);
    EXPECT_EQ(none.MissingFiles.size(), 1);
    EXPECT_FALSE(none.TellMissing);
}

// A word holds only when it is a complete line. The line may end in CRLF, LF or CR, or run to the
// end of the text. In "dues\r\ndue" the first line fails and the unterminated last one matches.
// Empty text and an empty word never hold.
TEST(DictionaryCheck, WholeLinesMatchWhateverTheLineEnds)
{
    const struct {
        const char* text;
        const char* word;
        bool holds;
    } cases[] = {
        {"uno\r\ndue\r\n", "due", true}, {"uno\ndue", "due", true},       {"uno\rdue\r", "uno", true},
        {"undue\r\n", "due", false},     {"due \r\n", "due", false},      {"dues\r\ndue", "due", true},
        {"", "due", false},              {"due\r\n", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DictionaryCheck::HoldsLine(c.text, c.word), c.holds) << c.text << " / " << c.word;
}

// The dictionaries the build lays out in the program folder, when they were made.
TEST(DictionaryCheck, InstalledDictionariesHoldAWordUnderEveryLetter)
{
    // Skipped unless the build has placed the Italian "a" file in the program folder.
    const QString program = QStringLiteral(NORVELLA_PROGRAM_DIR);
    if (!QFile::exists(DictionaryFile::PathOf(program, 0, u'a')))
        GTEST_SKIP() << "no dictionaries in " << program.toStdString();
    DictionaryCheck check(program);
    for (int d = 0; d < DictionaryFile::kDictionaryCount; ++d) {
        for (char16_t l = u'A'; l <= u'Z'; ++l) {
            const QList<QByteArray> words = DictionaryFile::Load(DictionaryFile::PathOf(program, d, QChar(l)));
            if (words.isEmpty())
                continue; // a letter no word of that language starts with
            // Takes the middle word of the file and decodes it from Windows-1252, so the check
            // receives the characters the file stores.
            const QString word = Cp1252Codec::Decode(words.at(words.size() / 2));
            EXPECT_TRUE(check.CheckDictionary(word, d).Hit) << d << " " << word.toStdString();
        }
    }
    EXPECT_TRUE(check.CheckAllDictionaries(QStringLiteral("casa")).Hit);
    EXPECT_TRUE(check.CheckAllDictionaries(QStringLiteral("house")).Hit);
    EXPECT_TRUE(check.CheckAllDictionaries(QStringLiteral("aqua")).Hit);
    EXPECT_FALSE(check.CheckAllDictionaries(QStringLiteral("Xq7Zr!kP2")).Hit);
}

} // namespace
