/*
 * Tests the generator's result side: the ratio text, suggestions drawn from per-letter dictionary
 * files and the cache that reads them, loading and saving the generator settings, the clipboard
 * countdown, and the plain password list file. Dictionaries are written into a temporary folder.
 * The clipboard and timer are driven by hand, so each Tick call is one step of the countdown.
 */
#include "app/configfile.h"
#include "app/dictionaryfile.h"
#include "foundation/inireader.h"
#include "app/languagetable.h"
#include "crypto/randomsource.h"
#include "crypto/tencodedstream.h"
#include "generator/dictionarysuggestion.h"
#include "generator/generatorclipboard.h"
#include "generator/generatorsettings.h"
#include "generator/passwordlistfile.h"
#include "generator/ratiotext.h"
#include "services/clipboardaccess.h"
#include "services/countdowntimer.h"
#include "support/testrandomsources.h"
#include "support/memoryclipboard.h"
#include "support/manualtimer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void WriteDictionary(const QString& folder, const QString& relative, const QByteArray& lines)
{
    // Makes the file's subfolders first, then writes the lines through TEncodedStream. An ASSERT
    // failing here returns only from this helper, not from the calling test.
    const QString path = QDir(folder).filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    TEncodedStream file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines);
}

} // namespace

// Lab_Ris: incomplete over complete with the Italian comma and two integer digits.
TEST(RatioText, IncompleteOverComplete)
{
    // 1 over 2 shows as "00,50". A zero complete count gives the incomplete count itself, 3 shown
    // as "03,00", and 25 over 2 gives "12,50".
    EXPECT_EQ(RatioText(1, 2), QStringLiteral("00,50"));
    EXPECT_EQ(RatioText(3, 0), QStringLiteral("03,00"));
    EXPECT_EQ(RatioText(25, 2), QStringLiteral("12,50"));
}

TEST(DictionarySuggestion, FormatAndLength)
{
    // In these cases the word loses its last letter and the number is appended. The fourth
    // argument true gives upper case and false lower case, e.g. "Casa" with 7 becomes "cas7".
    EXPECT_EQ(DictionarySuggestion::Format(QStringLiteral("casa"), 41, false, false, 2), QStringLiteral("cas41"));
    EXPECT_EQ(DictionarySuggestion::Format(QStringLiteral("casa"), 41, true, true, 13), QStringLiteral("CAS41"));
    EXPECT_EQ(DictionarySuggestion::Format(QStringLiteral("Casa"), 7, true, false, 24), QStringLiteral("cas7"));
    EXPECT_EQ(DictionarySuggestion::Format(QStringLiteral("casa"), 7, false, true, 3), QStringLiteral("CAS7"));
    // Shows how far the first count is from the second: 6 against 10 is "6 + 4", 12 is "12 - 2",
    // and equal counts show the count alone.
    EXPECT_EQ(DictionarySuggestion::LengthText(6, 10), QStringLiteral("6 + 4"));
    EXPECT_EQ(DictionarySuggestion::LengthText(12, 10), QStringLiteral("12 - 2"));
    EXPECT_EQ(DictionarySuggestion::LengthText(10, 10), QStringLiteral("10"));
}

// A drawn letter whose file is missing or empty gives no suggestion; a filled one a word of it.
TEST(DictionarySuggestion, DrawsFromTheChosenDictionary)
{
    QTemporaryDir dir;
    SeededRandomSource random(17);
    DictionaryWordCache none(dir.path());
    // With no dictionary files at all, Suggest gives nothing however often it draws.
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(DictionarySuggestion::Suggest(none, 0, random, false, 2, 10));
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        WriteDictionary(dir.path(), QStringLiteral("Dizionari/Inglese/uk%1.vdt").arg(QChar(letter)),
                        letter == 'Q' ? QByteArray("\r\n") : QByteArray("house\r\nhome\r\n"));
    DictionaryWordCache words(dir.path());
    int made = 0;
    for (int i = 0; i < 200; ++i) {
        const auto s = DictionarySuggestion::Suggest(words, 1, random, false, 2, 5);
        if (!s) {
            continue;
        }
        ++made;
        // Each suggestion is one of the two words, cut by a letter and followed by a digit.
        EXPECT_TRUE(s->text == QStringLiteral("hous0") || s->text == QStringLiteral("hom1")) << qPrintable(s->text);
        EXPECT_NE(s->letter, QLatin1Char('Q'));
    }
    // Draws landing on Q give nothing, so some of the 200 fail but most succeed; the fixed seed
    // makes the count repeat.
    EXPECT_GT(made, 150);
    EXPECT_LT(made, 200);
}

// The cache gives a letter file's lines as the file reader does (every kind of line end, blank
// lines, a last line without an end, either case of the initial), and reads each file once.
TEST(DictionaryWordCache, GivesTheFileLinesAndReadsEachFileOnce)
{
    QTemporaryDir dir;
    // The text mixes CRLF, LF, a lone CR, blank lines, a byte above 127 and a last line without an
    // end. The file reader counts 8 lines in it, and the cache must give the same 8.
    const QByteArray text("casa\r\ncane\n\r\ngatto\rmela\r\n\r\ncas\xe0\r\nultima");
    WriteDictionary(dir.path(), QStringLiteral("Dizionari/Italiano/itC.vdt"), text);
    const QString path = DictionaryFile::PathOf(dir.path(), 0, QLatin1Char('C'));
    const QList<QByteArray> expected = DictionaryFile::Load(path);
    ASSERT_EQ(expected.size(), 8);

    DictionaryWordCache cache(dir.path());
    const DictionaryLetterWords& upper = cache.Letter(0, QLatin1Char('C'));
    ASSERT_EQ(upper.Count(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(upper.Word(i), expected.at(i)) << i;
    // Either case of the initial gives the very same cached object, not an equal copy.
    EXPECT_EQ(&cache.Letter(0, QLatin1Char('c')), &upper);
    // An index outside the word list gives an empty word instead of failing.
    EXPECT_TRUE(upper.Word(-1).isEmpty());
    EXPECT_TRUE(upper.Word(expected.size()).isEmpty());

    // Gone from the disk, the file's words stay with the cache that read them.
    ASSERT_TRUE(QFile::remove(path));
    // Once the file is deleted, the cache that read it still answers from memory, while a new
    // cache finds nothing.
    EXPECT_EQ(cache.Letter(0, QLatin1Char('C')).Count(), expected.size());
    EXPECT_TRUE(DictionaryWordCache(dir.path()).Letter(0, QLatin1Char('C')).IsEmpty());
    // A dictionary number out of range, a digit and an accented initial each give an empty list.
    const std::pair<int, char16_t> others[] = {{3, u'C'}, {-1, u'C'}, {0, u'1'}, {0, u'\u00C0'}};
    for (const auto& [dictionary, letter] : others)
        EXPECT_TRUE(cache.Letter(dictionary, QChar(letter)).IsEmpty());
}

TEST(GeneratorSettings, LoadClampsAndSaveWritesItsLines)
{
    QTemporaryDir dir;
    ConfigFile config(dir.path());
    ASSERT_TRUE(config.EnsureIniFile());
    ASSERT_TRUE(config.LoadListConf());
    // The template's line 7 misspells its key: the extended class reads as missing.
    GeneratorSettings s = GeneratorSettings::Load(config.Reader());
    EXPECT_TRUE(s.classes[0]);
    EXPECT_FALSE(s.classes[4]);
    EXPECT_EQ(s.Spinum, 1);

    const IniReader odd(QStringList{QStringLiteral("[Norvella]"), QStringLiteral("NorvvorlexPasswordNumber = 99"),
                                    QStringLiteral("NorvvorlexCharactersNumber = 2"),
                                    QStringLiteral("NorvVorlexDictionaryActive = 1"),
                                    QStringLiteral("NorvVorlexChart = true")});
    // The reader's values are clamped: 99 passwords becomes 40 and 2 characters becomes 5.
    s = GeneratorSettings::Load(odd);
    EXPECT_EQ(s.Spinum, 40);
    EXPECT_EQ(s.Spn_Max, 5);
    EXPECT_EQ(s.Cbx3, 1);
    EXPECT_FALSE(s.Cb_Chart); // only "True" exactly ticks a box

    s.classes = {false, true, false, false, true};
    s.cb8 = false;
    s.Spn_Max = 17;
    ASSERT_TRUE(s.Save(config));
    const QStringList lines = ConfigFile::ReadLines(config.FilePath());
    // Save writes each key at a fixed line of the configuration file (lines.at counts from zero),
    // with boxes as "True" or "False" and numbers as digits, e.g. 17 characters at index 9.
    EXPECT_EQ(lines.at(7), QStringLiteral("NorvvorlexAsciiValues = True"));
    EXPECT_EQ(lines.at(9), QStringLiteral("NorvvorlexCharactersNumber = 17"));
    EXPECT_EQ(lines.at(96), QStringLiteral("NorvCryptAnalysisList = False"));
    EXPECT_EQ(lines.at(142), QStringLiteral("NorvVorlexDictionaryActive = 1"));
    // Spinum keeps the 40 it was clamped to on load.
    EXPECT_EQ(lines.at(146), QStringLiteral("NorvvorlexPasswordNumber = 40"));
    const GeneratorSettings back = GeneratorSettings::Load(config.Reader());
    EXPECT_EQ(back.classes, s.classes);

    // A short configuration file does not make the save fail.
    ConfigFile shortConfig(dir.path());
    shortConfig.ListConf = QStringList{QStringLiteral("[Norvella]")};
    // A configuration holding only its header still saves without failing.
    EXPECT_TRUE(s.Save(shortConfig));
}

TEST(GeneratorClipboard, CountdownClearsItsOwnCopyOnceAndCopiesAreSecret)
{
    QTemporaryDir dir;
    const LanguageTable language(dir.path());
    MemoryClipboard clipboard;
    ManualTimer timer;
    GeneratorClipboard c(clipboard, timer, language);
    // The countdown length in seconds; Copy starts it on the timer given to c.
    c.seconds = 5;
    ASSERT_TRUE(c.Copy(QStringLiteral("pw")));
    EXPECT_TRUE(clipboard.secret);
    EXPECT_TRUE(timer.active);
    c.Tick();
    EXPECT_EQ(c.statusText, QStringLiteral("Cancella tra 5 Secondi"));
    EXPECT_TRUE(c.iconShown);
    for (int i = 0; i < 4; ++i)
        c.Tick();
    EXPECT_EQ(clipboard.text, QStringLiteral("pw"));
    // With 5 seconds, the first Tick shows 5 left and four more keep the text. The sixth clears
    // the clipboard and one more hides status and icon and stops the timer, so clears stays at 1.
    c.Tick(); // six seconds after the copy
    EXPECT_TRUE(clipboard.text.isEmpty());
    EXPECT_EQ(c.statusText, QStringLiteral("Cancellata"));
    c.Tick();
    EXPECT_EQ(clipboard.clears, 1);
    EXPECT_TRUE(c.statusText.isEmpty());
    EXPECT_FALSE(c.iconShown);
    EXPECT_FALSE(timer.active);

    // Text copied elsewhere during the countdown stays on the clipboard.
    ASSERT_TRUE(c.Copy(QStringLiteral("pw")));
    // When the clipboard no longer holds c's own copy at the end of the count, the countdown stops
    // without clearing it.
    clipboard.OtherCopies(QStringLiteral("someone else's"));
    for (int i = 0; i < 7; ++i)
        c.Tick();
    EXPECT_EQ(clipboard.text, QStringLiteral("someone else's"));
    EXPECT_EQ(clipboard.clears, 1);
    EXPECT_FALSE(timer.active);

    // An empty text is not copied.
    EXPECT_FALSE(c.Copy(QString()));
    ASSERT_TRUE(c.Copy(QStringLiteral("x")));
    c.Tick();
    // Stop ends the countdown early and still clears c's own copy.
    c.Stop();
    EXPECT_FALSE(timer.active);
    EXPECT_TRUE(clipboard.text.isEmpty());
    EXPECT_TRUE(c.statusText.isEmpty());
}

TEST(PasswordListFile, PlainLinesForTheOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lista.txt"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The old file is replaced; each line ends in CRLF, and the euro sign is written as the single
    // byte 0x80.
    ASSERT_TRUE(PasswordListFile::Write(path, {QStringLiteral("ab€1"), QStringLiteral("x")}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("ab\x80" "1\r\nx\r\n"));
    // A new list is its owner's only too.
    ASSERT_TRUE(PasswordListFile::Write(dir.filePath(QStringLiteral("empty.vdt")), {}));
    // A newly made list gives no read to group or others and no write to others.
    EXPECT_EQ(QFile::permissions(dir.filePath(QStringLiteral("empty.vdt")))
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              0);
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("empty.vdt"))).size(), 0);
    // A missing folder makes the write fail instead of being created.
    EXPECT_FALSE(PasswordListFile::Write(dir.filePath(QStringLiteral("no/such/folder.vdt")), {QStringLiteral("a")}));
}
