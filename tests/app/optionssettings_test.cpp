/*
 * Tests OptionsSettings, which reads the options pages' values from configuration lines through
 * IniReader and writes them back into a ConfigFile. Read applies defaults for missing keys and
 * resets out-of-range numbers. Some fields are read only while the switch that enables them is on.
 * Write puts each value on its template line in the template's form and saves the file. The tests
 * cover both directions, a read-back of written output, padding of a short list, and a failed save
 * that leaves ListConf unchanged.
 */
#include "app/configfile.h"
#include "app/configtemplate.h"
#include "app/optionssettings.h"
#include "foundation/inireader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

using S = OptionsSettings;

// Reads the settings from the template with some lines replaced.
S ReadWith(const QList<QPair<int, QString>>& changes)
{
    // The list is read directly, with no file and no repair, so an emptied line simply has no key.
    QStringList lines = ConfigTemplate::Lines();
    for (const auto& [n, text] : changes)
        lines[n] = text;
    return S::Read(IniReader(lines));
}

// The write goes through a real save and the file is read back, so the check sees what reaches
// disk. start defaults to the full template.
QStringList WrittenLines(const S& s, QStringList start = ConfigTemplate::Lines())
{
    QTemporaryDir dir;
    ConfigFile config(dir.path());
    config.ListConf = std::move(start);
    EXPECT_TRUE(s.Write(config));
    return ConfigFile::ReadLines(config.FilePath());
}

} // namespace

TEST(OptionsSettings, ReadAppliesDefaultsRangesAndEnablingRules)
{
    const struct {
        const char* name;
        QList<QPair<int, QString>> changes;
        std::function<void(const S&)> check;
    } cases[] = {
        {"template",
         {},
         [](const S& s) {
             EXPECT_EQ(s.inactivityAction, S::InactivityAction::LockCard);
             EXPECT_EQ(s.baseRounds, 3000);
             // The seconds are kept as unpadded text here, unlike the two-digit minutes
             // LoadSettings produces.
             EXPECT_EQ(s.clipboardSeconds, "5");
             // The string is held with a leading blank, as the "abc" case below shows.
             EXPECT_TRUE(s.antiBruteForceString.startsWith(' '));
             EXPECT_EQ(s.dictionary, 0);
         }},
        {"page 1: minutes below 1 show 1; the last ticked action holds",
         {{29, "NorvOptionsTimeProgramClose = 0"}, {27, "NorvOptionsCardClose = True"}, {28, "NorvOptionsProgramClose = True"}},
         [](const S& s) {
             // Minutes below 1 read as "1". With CardClose and ProgramClose both True,
             // ProgramClose is taken.
             EXPECT_EQ(s.inactivityMinutes, "1");
             EXPECT_EQ(s.inactivityAction, S::InactivityAction::CloseProgram);
         }},
        {"page 2: list delete shown off while the list is off",
         {{92, "NorvFilePasswordListTemporary = False"}, {93, "NorvPasswordListTemporaryDelete = True"}},
         [](const S& s) {
             // The delete switch reads as off while the list switch is off, even though its own
             // key is True.
             EXPECT_FALSE(s.temporaryPasswordList);
             EXPECT_FALSE(s.temporaryPasswordListDelete);
         }},
        {"page 2: the stored string with a blank in front",
         {{89, "NorvStringAntiBruteForceAttack = abc"}},
         [](const S& s) { EXPECT_EQ(s.antiBruteForceString, " abc"); }},
        {"page 3: rounds outside their ranges show the defaults",
         {{123, "NorvArchiveRound = 600000"}, {124, "NorvPasswRound = 199"}, {125, "NorvStandardArchive = 51"}},
         [](const S& s) {
             // Out-of-range values fall back: 600000 to 3000, 199 to 200 and 51 to 20. The next
             // case keeps 500000, 5000 and 1, so those bounds are inside the ranges.
             EXPECT_EQ(s.baseRounds, 3000);
             EXPECT_EQ(s.roundsPerPassword, 200);
             EXPECT_EQ(s.standardPasswords, 20);
         }},
        {"page 3: rounds in range",
         {{123, "NorvArchiveRound = 500000"}, {124, "NorvPasswRound = 5000"}, {125, "NorvStandardArchive = 1"}},
         [](const S& s) {
             EXPECT_EQ(s.baseRounds, 500000);
             EXPECT_EQ(s.roundsPerPassword, 5000);
             EXPECT_EQ(s.standardPasswords, 1);
         }},
        {"page 4: level outside 0..4 shows 4",
         {{136, "NorvUmbrixPasswRandomLevel = 5"}, {135, "NorvUmbrixIsaac = False"}},
         [](const S& s) {
             // 5 is outside 0..4, so the level shows 4.
             EXPECT_EQ(s.umbrixRandomLevel, 4);
             EXPECT_FALSE(s.umbrixSystemRandom);
         }},
        {"page 5: clock minutes read only while the clock trigger is on",
         {{128, "NorvEncryptionClockEvent = False"}, {129, "NorvEncryptionClockTime = 20"}, {126, "NorvEncryptionEventMouse = False"},
          {127, "NorvEncryptionLeftMouse = False"}},
         [](const S& s) {
             // With the clock trigger off, the stored 20 is ignored and 3 is shown. With mouse
             // events off, the left-button key is ignored and reads as on.
             EXPECT_EQ(s.reencryptClockMinutes, "3");
             EXPECT_TRUE(s.reencryptLeftMouse);
         }},
        {"page 5: clock minutes outside 3..99 show 3",
         {{129, "NorvEncryptionClockTime = 100"}, {127, "NorvEncryptionLeftMouse = False"}},
         [](const S& s) {
             // 100 is outside 3..99. With mouse events on, the left-button False is read as
             // written.
             EXPECT_EQ(s.reencryptClockMinutes, "3");
             EXPECT_FALSE(s.reencryptLeftMouse);
         }},
        {"page 6: clipboard seconds 2 shows 5",
         {{32, "NorvOptionsTimeSecondClipboardClear = 2"}},
         [](const S& s) { EXPECT_EQ(s.clipboardSeconds, "5"); }},
        {"page 6: clipboard seconds 75 shows 60",
         {{32, "NorvOptionsTimeSecondClipboardClear = 75"}},
         [](const S& s) { EXPECT_EQ(s.clipboardSeconds, "60"); }},
        {"page 7: a level outside the list selects nothing",
         {{23, "NorvCompressionLevelAlgorithm = 4"}, {98, "NorvBackupCompressionLevelAlgorithm = 3"}, {24, "NorvFileSizeCompression = 12"}},
         [](const S& s) {
             // Level 4 is outside the list and gives -1, while 3 is inside it.
             EXPECT_EQ(s.compressionLevel, -1);
             EXPECT_EQ(s.backupCompressionLevel, 3);
             EXPECT_EQ(s.compressionSizeKb, "12");
         }},
        {"page 8: flags",
         {{39, "NorvopziExstensionShellDouble1 = False"}, {40, "NorvopziExstensionShellDouble2 = True"}},
         [](const S& s) {
             EXPECT_FALSE(s.encryptedTypeRegistered);
             EXPECT_TRUE(s.cardTypeRegistered);
         }},
        {"page 9 and 10: switches and dictionary",
         {{139, "NorvPaswColumnLed = False"}, {97, "NorvOptionsDictionaryActive = 2"}},
         [](const S& s) {
             EXPECT_FALSE(s.passwordColumnLed);
             EXPECT_EQ(s.dictionary, 2);
         }},
        {"missing keys take the reader defaults",
         {{26, ""}, {35, ""}, {46, ""}, {123, ""}},
         [](const S& s) {
             EXPECT_EQ(s.inactivityAction, S::InactivityAction::LockCard);
             EXPECT_TRUE(s.lockIconProgram);
             EXPECT_FALSE(s.lockOnDesktopSwitch);
             EXPECT_EQ(s.baseRounds, 3000);
         }},
    };
    // Each row reads the template with only its own lines replaced.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(ReadWith(c.changes));
    }
}

TEST(OptionsSettings, WritesEachLineInItsFormAtItsLine)
{
    S s = ReadWith({});
    s.inactivityMinutes = "7";
    s.inactivityAction = S::InactivityAction::Minimize;
    s.antiBruteForceString = " xyz";
    s.baseRounds = 600000; // out of range: written as the default
    s.roundsPerPassword = 300;
    s.standardPasswords = 7;
    s.umbrixRandomLevel = 2;
    // Write normalises text fields: "100" minutes become 3, "75" seconds become 60 and "0123" Kb
    // becomes 123.
    s.reencryptClockMinutes = "100";
    s.clipboardSeconds = "75";
    s.printTailClear = false;
    s.masterKeyCrypt = false;
    s.compressionLevel = 2;
    s.compressionSizeKb = "0123";
    s.backupCompressionLevel = -1;
    s.encryptedTypeRegistered = false;
    s.dictionary = 1;
    const QStringList lines = WrittenLines(s);
    // The written file has exactly the template's line count.
    ASSERT_EQ(lines.size(), ConfigTemplate::kLineCount);
    // Written lines keep the template's spacing, such as the two blanks before "=" in
    // NorvOptionsTailPrintClear. The string's leading blank gives two blanks after "=". Minimize
    // writes all three lock and close keys False and NorvopziApplicationMinimize True.
    const struct {
        int line;
        QString text;
    } expected[] = {
        {23, "NorvCompressionLevelAlgorithm = 2"},
        {24, "NorvFileSizeCompression = 123"},
        {25, "NorvDisplayLockAlgorithm = True"},
        {26, "NorvOptionsCardLock = False"},
        {27, "NorvOptionsCardClose = False"},
        {28, "NorvOptionsProgramClose = False"},
        {29, "NorvOptionsTimeProgramClose = 7"},
        {32, "NorvOptionsTimeSecondClipboardClear = 60"},
        {36, "NorvOptionsTailPrintClear  = False"},
        {39, "NorvopziExstensionShellDouble1 = False"},
        {43, "NorvopziApplicationMinimize = True"},
        {44, "NorvOptionsMasterKeyCrypt  = False"},
        {89, "NorvStringAntiBruteForceAttack =  xyz"},
        {97, "NorvOptionsDictionaryActive = 1"},
        {98, ConfigTemplate::Line(98)}, // no level chosen: the line stays
        {123, "NorvArchiveRound = 3000"},
        {124, "NorvPasswRound = 300"},
        {125, "NorvStandardArchive = 7"},
        {129, "NorvEncryptionClockTime = 3"},
        {136, "NorvUmbrixPasswRandomLevel = 2"},
        {161, "NorvOptionsAKLActive = True"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(lines[e.line], e.text) << "line " << e.line;

    // What is written reads back as written.
    EXPECT_EQ(WrittenLines(S::Read(IniReader(lines))), lines);
}

TEST(OptionsSettings, EmptyFieldsWriteTheirDefaults)
{
    S s = ReadWith({});
    s.inactivityMinutes.clear();
    s.clipboardSeconds.clear();
    s.reencryptClockMinutes.clear();
    s.compressionSizeKb.clear();
    const QStringList lines = WrittenLines(s);
    // Cleared fields write their defaults: 10 minutes, 5 seconds, 3 clock minutes and 7000 Kb.
    EXPECT_EQ(lines[29], "NorvOptionsTimeProgramClose = 10");
    EXPECT_EQ(lines[32], "NorvOptionsTimeSecondClipboardClear = 5");
    EXPECT_EQ(lines[129], "NorvEncryptionClockTime = 3");
    EXPECT_EQ(lines[24], "NorvFileSizeCompression = 7000");
}

TEST(OptionsSettings, ShortConfigurationIsPaddedAndAFailedSaveChangesNothing)
{
    S s = ReadWith({});
    s.dictionary = 2;
    // Only the first 40 template lines are given, and the write pads the list to the full template
    // before setting its own lines.
    const QStringList padded = WrittenLines(s, ConfigTemplate::Lines().mid(0, 40));
    ASSERT_EQ(padded.size(), ConfigTemplate::kLineCount);
    EXPECT_EQ(padded[97], "NorvOptionsDictionaryActive = 2");
    // A padded line the options do not own gets the template text.
    EXPECT_EQ(padded[150], ConfigTemplate::Line(150));

    // The configuration file's name is held by a folder: the save fails.
    QTemporaryDir dir;
    ConfigFile config(dir.path());
    // A folder is made at the file's path, so opening that path for writing fails.
    ASSERT_TRUE(QDir().mkpath(config.FilePath()));
    config.ListConf = ConfigTemplate::Lines();
    QString error;
    // On failure, Write returns false and fills in the error text.
    EXPECT_FALSE(s.Write(config, &error));
    EXPECT_FALSE(error.isEmpty());
    // ListConf still equals the template, so the dictionary change from the failed write is not
    // kept in memory.
    EXPECT_EQ(config.ListConf, ConfigTemplate::Lines());
}
