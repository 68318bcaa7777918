/*
 * Tests that LoadSettings turns the configuration file's key lines into a SettingsSnapshot,
 * LockSettings and ViewSettings, and that SaveLayoutSettings writes layout values back. Most cases
 * start from the ConfigTemplate lines, replace some of them with edited text, write the result to
 * a temporary folder through ConfigFile, and load it. Each load's ListConf is also checked against
 * the key-based repair of the written lines. Values that are out of range, unparsable or missing
 * fall to fixed defaults, and derived fields such as KeyRounds and the image sizes follow the
 * loaded switches. The save test reloads its own output, so it also checks that written lines
 * carry the keys the reader looks for.
 */
#include "app/configfile.h"
#include "app/configtemplate.h"
#include "app/lockstate.h"
#include "app/mainsettings.h"
#include "app/settingssnapshot.h"
#include "app/viewsettings.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

namespace {

// Holds the three outputs LoadSettings fills in one call, so a case can both seed them and check
// them.
struct Loaded {
    SettingsSnapshot state;
    LockSettings lock;
    ViewSettings view;
};

// Writes the template with some lines replaced (an empty text removes the line's key) and loads it.
Loaded LoadWith(const QList<QPair<int, QString>>& changes, Loaded start = {})
{
    // A fresh folder for each call, removed when the function returns, so no case sees another
    // case's file.
    QTemporaryDir dir;
    ConfigFile config(dir.path());
    QStringList lines = ConfigTemplate::Lines();
    // Changes replace template lines by index. An empty text leaves that line without a key, so
    // the readers use their default for it.
    for (const auto& [n, text] : changes)
        lines[n] = text;
    EXPECT_TRUE(ConfigFile::WriteLines(config.FilePath(), lines));
    // Fields LoadSettings does not set keep the values in start. The reload tests rely on this to
    // see what a load overwrites and what it leaves alone.
    Loaded out = std::move(start);
    LoadSettings(config, out.state, out.lock, out.view);
    // A line without its key is repaired by key: the template's line takes its place.
    EXPECT_EQ(config.ListConf, ConfigFile::RepairByKey(lines));
    return out;
}

// One table row: a label for SCOPED_TRACE, the template lines to replace, and the checks to run on
// the loaded result.
struct Case {
    const char* name;
    QList<QPair<int, QString>> changes;
    std::function<void(const Loaded&)> check;
};

} // namespace

TEST(LoadSettings, TemplateValues)
{
    const Loaded l = LoadWith({});
    EXPECT_EQ(l.view.Width, 1010);
    EXPECT_EQ(l.view.Height, 710);
    EXPECT_TRUE(l.view.Rigadistato);
    EXPECT_FALSE(l.view.Grigliapas); // line 122 ":=" is not found: the reader's default
    EXPECT_TRUE(l.view.Listgroupfont.Bold); // line 51 uses the reader's key
    EXPECT_FALSE(l.view.Listpasswfont.Bold);
    EXPECT_EQ(l.view.Listgroupfont.Color, 0);
    EXPECT_EQ(l.view.WorkBlockPanelsColor, -16777194);
    // Minutes are kept as text, padded to two digits.
    EXPECT_EQ(l.lock.inactivityMinutes, QStringLiteral("05"));
    EXPECT_EQ(l.state.Lab_nmclip1, 5);
    EXPECT_EQ(l.lock.inactivityAction, InactivityAction::LockCard);
    // Lines 30-32 carry a second blank before "=", which the readers ignore.
    EXPECT_FALSE(l.state.Lab_pulclip);
    EXPECT_TRUE(l.state.Lab_clip);
    EXPECT_EQ(l.state.Lab_spin1, 3000);
    EXPECT_EQ(l.state.Lab_spin2, 200);
    EXPECT_EQ(l.state.Lab_stand, 20);
    // KeyRounds is derived, not read: Lab_stand 20 × Lab_spin2 200 + Lab_spin1 3000 = 7000.
    EXPECT_EQ(l.state.KeyRounds, 7000);
    EXPECT_TRUE(l.state.Lab_ev1);
    EXPECT_TRUE(l.state.Lab_even1);
    EXPECT_FALSE(l.state.Lab_even2);
    EXPECT_EQ(l.state.Lab_clock, 3);
    EXPECT_TRUE(l.state.Graf1 && l.state.Graf2 && l.state.Graf3 && l.state.lab_akl);
    // With both anti-brute-force switches on, the image size is 48. One switch on gives 120 and
    // both off give 60, as the cases below check.
    EXPECT_EQ(l.state.ImgAbfa, 48);
    EXPECT_EQ(l.state.Imumbrix, 48);
    EXPECT_EQ(l.state.Lab_alfaspinum, 0);
    EXPECT_EQ(l.state.Lab_lvpascolor, 16777215);
}

TEST(LoadSettings, DefaultsAndClamps)
{
    // Replacing a line with this empty text removes its key from the file.
    const QString del; // a line without "=": the key is missing
    // Each row changes only the named lines, and every other value comes from the template. For
    // example, KeyRounds keeps Lab_stand 20 and Lab_spin1 3000 unless a row changes them. Minutes
    // below 1 become "01", a missing or non-numeric value becomes "10", and values above 99 stay
    // unpadded. Clipboard seconds are held to 5..60.
    const Case cases[] = {
        {"minutes 5", {{29, "NorvOptionsTimeProgramClose = 5"}}, [](const Loaded& l) { EXPECT_EQ(l.lock.inactivityMinutes, "05"); }},
        {"minutes 0", {{29, "NorvOptionsTimeProgramClose = 0"}}, [](const Loaded& l) { EXPECT_EQ(l.lock.inactivityMinutes, "01"); }},
        {"minutes -4", {{29, "NorvOptionsTimeProgramClose = -4"}}, [](const Loaded& l) { EXPECT_EQ(l.lock.inactivityMinutes, "01"); }},
        {"minutes 120", {{29, "NorvOptionsTimeProgramClose = 120"}}, [](const Loaded& l) { EXPECT_EQ(l.lock.inactivityMinutes, "120"); }},
        {"minutes missing", {{29, del}}, [](const Loaded& l) { EXPECT_EQ(l.lock.inactivityMinutes, "10"); }},
        {"minutes bad", {{29, "NorvOptionsTimeProgramClose = cinque"}}, [](const Loaded& l) { EXPECT_EQ(l.lock.inactivityMinutes, "10"); }},
        {"clip 0", {{32, "NorvOptionsTimeSecondClipboardClear = 0"}}, [](const Loaded& l) { EXPECT_EQ(l.state.Lab_nmclip1, 5); }},
        {"clip 90", {{32, "NorvOptionsTimeSecondClipboardClear = 90"}}, [](const Loaded& l) { EXPECT_EQ(l.state.Lab_nmclip1, 60); }},
        {"clip 60", {{32, "NorvOptionsTimeSecondClipboardClear = 60"}}, [](const Loaded& l) { EXPECT_EQ(l.state.Lab_nmclip1, 60); }},
        {"password rounds 100", {{124, "NorvPasswRound = 100"}}, [](const Loaded& l) { EXPECT_EQ(l.state.Lab_spin2, 200); }},
        {"password rounds missing", {{124, del}}, [](const Loaded& l) {
             // A missing key gives 1000, whereas the out-of-range values 100 and 5001 give 200.
             EXPECT_EQ(l.state.Lab_spin2, 1000);
             // 20 × 1000 + 3000 = 23000, so the derived rounds use the defaulted value.
             EXPECT_EQ(l.state.KeyRounds, 20 * 1000 + 3000);
         }},
        {"password rounds 5001", {{124, "NorvPasswRound = 5001"}}, [](const Loaded& l) { EXPECT_EQ(l.state.Lab_spin2, 200); }},
        {"archive rounds", {{123, "NorvArchiveRound = 500001"}}, [](const Loaded& l) { EXPECT_EQ(l.state.Lab_spin1, 3000); }},
        {"archive rounds in range", {{123, "NorvArchiveRound = 500000"}, {125, "NorvStandardArchive = 50"}, {124, "NorvPasswRound = 5000"}},
         [](const Loaded& l) { EXPECT_EQ(l.state.KeyRounds, 50 * 5000 + 500000); }},
        {"standard 0", {{125, "NorvStandardArchive = 0"}}, [](const Loaded& l) { EXPECT_EQ(l.state.Lab_stand, 20); }},
        {"standard 51", {{125, "NorvStandardArchive = 51"}}, [](const Loaded& l) { EXPECT_EQ(l.state.Lab_stand, 20); }},
        {"clock 2", {{129, "NorvEncryptionClockTime = 2"}}, [](const Loaded& l) { EXPECT_EQ(l.state.Lab_clock, 3); }},
        {"clock 99", {{129, "NorvEncryptionClockTime = 99"}}, [](const Loaded& l) { EXPECT_EQ(l.state.Lab_clock, 99); }},
        {"clock 100", {{129, "NorvEncryptionClockTime = 100"}}, [](const Loaded& l) { EXPECT_EQ(l.state.Lab_clock, 3); }},
        {"alphabet 5", {{153, "NorvAlfaExpirationDate = 5"}}, [](const Loaded& l) { EXPECT_EQ(l.state.Lab_alfaspinum, 1); }},
        {"alphabet -2", {{153, "NorvAlfaExpirationDate = -2"}}, [](const Loaded& l) { EXPECT_EQ(l.state.Lab_alfaspinum, 0); }},
        {"window size", {{1, "NorvWindowState = 800 x 600"}}, [](const Loaded& l) {
             // The size is read as width, then height, on either side of " x ".
             EXPECT_EQ(l.view.Width, 800);
             EXPECT_EQ(l.view.Height, 600);
         }},
        {"window size bad", {{1, "NorvWindowState = grande"}}, [](const Loaded& l) {
             // An unparsable size keeps the previous width and height.
             EXPECT_EQ(l.view.Width, 1010);
             EXPECT_EQ(l.view.Height, 710);
             EXPECT_EQ(l.state.KeyRounds, 7000); // the rest of the load still happens
         }},
        {"grid lines written by the view toggle", {{122, "NorvGridPaswVisible = True"}}, [](const Loaded& l) { EXPECT_TRUE(l.view.Grigliapas); }},
        {"grid lines in the template form", {{122, "NorvGridPaswVisible:=  True"}}, [](const Loaded& l) { EXPECT_FALSE(l.view.Grigliapas); }},
        {"italic with square brackets is not read", {{52, "ListgroupfontStyle[fsItalic] = True"}}, [](const Loaded& l) { EXPECT_FALSE(l.view.Listgroupfont.Italic); }},
        {"grid font style key", {{59, "ListpasswfontStyle(fsBold) = True"}, {60, "ListpasswfontStyle(fsItalic) = True"}},
         [](const Loaded& l) { EXPECT_TRUE(l.view.Listpasswfont.Bold && l.view.Listpasswfont.Italic); }},
        {"font colour missing", {{49, del}}, [](const Loaded& l) { EXPECT_EQ(l.view.Listgroupfont.Color, 4194368); }},
        {"grid colour", {{55, "Listpasswcolor = 255"}}, [](const Loaded& l) { EXPECT_EQ(l.state.Lab_lvpascolor, 255); }},
        {"right mouse button", {{127, "NorvEncryptionLeftMouse = False"}}, [](const Loaded& l) {
             // With the left button off, the trigger moves to Lab_even2 while Lab_ev1 stays on.
             EXPECT_FALSE(l.state.Lab_even1);
             EXPECT_TRUE(l.state.Lab_even2);
         }},
        {"mouse events off", {{126, "NorvEncryptionEventMouse = False"}}, [](const Loaded& l) {
             // Mouse events off clears all three flags, whatever the button line says.
             EXPECT_FALSE(l.state.Lab_ev1 || l.state.Lab_even1 || l.state.Lab_even2);
         }},
        {"anything but True is false", {{130, "NorvEncryptionOpenWindow = true"}, {131, "NorvEncryptionCloseWindow = 1"}},
         [](const Loaded& l) { EXPECT_FALSE(l.state.Lab_ev3 || l.state.lab_ev4); }},
        {"abfa card only", {{90, "NorvMasterKeyCardAntiBruteForceAttack = True"}, {91, "NorvMasterKeyFileAntiBruteForceAttack = False"}},
         [](const Loaded& l) {
             // A single switch on still leaves Graf2 on, with size 120.
             EXPECT_EQ(l.state.ImgAbfa, 120);
             EXPECT_TRUE(l.state.Graf2);
         }},
        {"abfa file only", {{90, "NorvMasterKeyCardAntiBruteForceAttack = False"}}, [](const Loaded& l) { EXPECT_EQ(l.state.ImgAbfa, 120); }},
        {"abfa none", {{90, "NorvMasterKeyCardAntiBruteForceAttack = False"}, {91, "NorvMasterKeyFileAntiBruteForceAttack = False"}},
         [](const Loaded& l) {
             // Both switches off give size 60 and Graf2 off. Both keys missing read as both on,
             // which gives 48.
             EXPECT_EQ(l.state.ImgAbfa, 60);
             EXPECT_FALSE(l.state.Graf2);
         }},
        {"abfa keys missing", {{90, del}, {91, del}}, [](const Loaded& l) { EXPECT_EQ(l.state.ImgAbfa, 48); }},
        {"akl off", {{161, "NorvOptionsAKLActive = False"}}, [](const Loaded& l) {
             // Switching NorvOptionsAKLActive off sets Imgakl to 60 and clears Graf1 and lab_akl.
             EXPECT_EQ(l.state.Imgakl, 60);
             EXPECT_FALSE(l.state.Graf1 || l.state.lab_akl);
         }},
        {"umbrix off", {{45, "NorvUmbrixAlgorithmControl = False"}}, [](const Loaded& l) {
             // NorvUmbrixAlgorithmControl follows the same pattern: off gives Imumbrix 60 and
             // clears Graf3.
             EXPECT_EQ(l.state.Imumbrix, 60);
             EXPECT_FALSE(l.state.Graf3);
         }},
        {"inactivity: last True wins", {{27, "NorvOptionsCardClose = True"}, {28, "NorvOptionsProgramClose = True"}},
         [](const Loaded& l) { EXPECT_EQ(l.lock.inactivityAction, InactivityAction::CloseProgram); }},
        {"inactivity: minimise", {{26, "NorvOptionsCardLock = False"}, {43, "NorvopziApplicationMinimize = True"}},
         [](const Loaded& l) { EXPECT_EQ(l.lock.inactivityAction, InactivityAction::Minimise); }},
        {"clear at close", {{30, "NorvOptionsClipboardClearProgramClose = True"}, {31, "NorvOptionsTimeClipboardClear = False"}},
         [](const Loaded& l) {
             // Clearing at program close and timed clearing come from separate keys, so one can be
             // on while the other is off.
             EXPECT_TRUE(l.state.Lab_pulclip);
             EXPECT_FALSE(l.state.Lab_clip);
         }},
    };
    // Each row loads into default-constructed outputs, and the trace names the row in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(LoadWith(c.changes));
    }
}

// When none of the action keys is True, the load leaves inactivityAction as it found it.
TEST(LoadSettings, InactivityActionKeptWhenNoKeyIsSet)
{
    Loaded start;
    start.lock.inactivityAction = InactivityAction::Minimise;
    const Loaded l = LoadWith({{26, "NorvOptionsCardLock = False"}}, start);
    EXPECT_EQ(l.lock.inactivityAction, InactivityAction::Minimise);
}

// Unlike the action, Lab_clip is set from its key on every load, so a False key turns off a value
// left on by an earlier load.
TEST(LoadSettings, TimedClearingFollowsItsKeyOnReload)
{
    Loaded start;
    start.state.Lab_clip = true; // on from an earlier load
    const Loaded l = LoadWith({{31, "NorvOptionsTimeClipboardClear = False"}}, start);
    EXPECT_FALSE(l.state.Lab_clip);
}

// With no file at the path, the load fills in defaults and does not touch ListConf, so the list
// set beforehand survives.
TEST(LoadSettings, MissingFileGivesDefaultsAndKeepsListConf)
{
    QTemporaryDir dir;
    ConfigFile config(dir.path());
    config.ListConf = QStringList{QStringLiteral("[Norvella]")};
    SettingsSnapshot st;
    LockSettings lock;
    ViewSettings view;
    LoadSettings(config, st, lock, view);
    EXPECT_EQ(lock.inactivityMinutes, QStringLiteral("10"));
    EXPECT_EQ(st.Lab_spin2, 1000);
    // With nothing read, Lab_clip defaults to off and Lab_clpval to on.
    EXPECT_FALSE(st.Lab_clip);
    EXPECT_TRUE(st.Lab_clpval);
    EXPECT_EQ(config.ListConf, QStringList{QStringLiteral("[Norvella]")});
}

TEST(LoadSettings, HandEditedFileWithStrayLines)
{
    QTemporaryDir dir;
    ConfigFile config(dir.path());
    // LF-only, a missing block of lines, an extra unknown line, garbage numbers.
    QByteArray data = "[Norvella]\nnorvwindowstate = 900 x 650\nrubbish line\nNorvPasswRound = 3O0\n"
                      "NorvOptionsTimeProgramClose = 7\nNorvLanguagePack = \xE0\xE8\n";
    {
        // The QFile sits in its own block so it is closed, and its data flushed, before
        // LoadSettings opens the path.
        QFile f(config.FilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    SettingsSnapshot st;
    LockSettings lock;
    ViewSettings view;
    LoadSettings(config, st, lock, view);
    // Keys match regardless of case: the lower-case key still gives a width of 900.
    EXPECT_EQ(view.Width, 900);
    // "3O0" contains a letter O, so it is not a number and the default 1000 applies.
    EXPECT_EQ(st.Lab_spin2, 1000);
    // The 7 read from the file is padded to "07".
    EXPECT_EQ(lock.inactivityMinutes, QStringLiteral("07"));
    // Repaired by key: every key on its template line, the language where the template has it,
    // the file as it was kept aside.
    ASSERT_EQ(config.ListConf.size(), ConfigTemplate::kLineCount);
    const qsizetype language = ConfigTemplate::Lines().indexOf(QStringLiteral("NorvLanguagePack = Italiano"));
    // Each stray byte in the file comes back as the character of the same value. The repaired list
    // puts the language line where the template has it.
    EXPECT_EQ(config.ListConf[language], QStringLiteral("NorvLanguagePack = \u00E0\u00E8"));
    // The original file is kept beside the repaired one with a .damaged suffix.
    EXPECT_TRUE(QFileInfo::exists(config.FilePath() + QStringLiteral(".damaged")));
}

TEST(SaveLayoutSettings, WritesItsLinesAndKeepsTheRest)
{
    QTemporaryDir dir;
    ConfigFile config(dir.path());
    QStringList lines = ConfigTemplate::Lines();
    // The extra line after the template is a backup archive path.
    lines << QStringLiteral("/backup/a.zip");
    ASSERT_TRUE(ConfigFile::WriteLines(config.FilePath(), lines));
    SettingsSnapshot st;
    LockSettings lock;
    ViewSettings view;
    LoadSettings(config, st, lock, view);

    view.Width = 1200;
    view.Height = 800;
    view.Grigliapas = true;
    view.Barrapulsanti = false;
    view.GridColumnWidths = {0, 250, 0, 0, 0, 0, 0};
    st.Lab_reg = true;
    st.Lab_alfaspinum = 1;
    // Only layout values are written; the save leaves other lines as they were loaded.
    ASSERT_TRUE(SaveLayoutSettings(config, st, view));

    const QStringList after = ConfigFile::ReadLines(config.FilePath());
    // 162 template lines, then the one backup path, then the appended widths line, make 164.
    ASSERT_EQ(after.size(), 164);
    EXPECT_EQ(after[1], QStringLiteral("NorvWindowState = 1200 x 800"));
    // Lab_reg is written under the NorvExstensionShellpopupmenu2 key.
    EXPECT_EQ(after[42], QStringLiteral("NorvExstensionShellpopupmenu2 = True"));
    EXPECT_EQ(after[121], QStringLiteral("NorvToolBarVisible = False"));
    EXPECT_EQ(after[122], QStringLiteral("NorvGridPaswVisible = True"));
    EXPECT_EQ(after[153], QStringLiteral("NorvAlfaExpirationDate = 1"));
    EXPECT_EQ(after[154], QStringLiteral("NorvFilePanelVisible = True"));
    EXPECT_EQ(after[162], QStringLiteral("/backup/a.zip"));
    // The grid's column widths have no template line: they follow the backup archives, which
    // never count them.
    EXPECT_EQ(after[163], QStringLiteral("NorvGridColumnWidths = 0,250,0,0,0,0,0"));
    // BackupPaths returns the lines after the template, leaving out the widths line.
    EXPECT_EQ(config.BackupPaths(), QStringList{QStringLiteral("/backup/a.zip")});
    // A line the save does not own keeps the text it was loaded with.
    EXPECT_EQ(after[89], lines[89]);

    // The next load sees the grid lines now that the line has the reader's key.
    view = ViewSettings();
    // Because view was reset first, every value checked below comes from the file and not from the
    // earlier object.
    LoadSettings(config, st, lock, view);
    EXPECT_TRUE(view.Grigliapas);
    EXPECT_FALSE(view.Barrapulsanti);
    EXPECT_EQ(view.Width, 1200);
    EXPECT_EQ(view.GridColumnWidths, (QList<int>{0, 250, 0, 0, 0, 0, 0}));

    // A new backup list keeps the widths after it; a second save replaces the line in place.
    config.SetBackupPaths({QStringLiteral("/backup/b.zip"), QStringLiteral("/backup/c.zip")});
    view.GridColumnWidths = {40, 0, 0, 0, 0, 0, 0};
    // SetBackupPaths replaces the lines after the template, and the save then writes the widths
    // after the new list.
    ASSERT_TRUE(SaveLayoutSettings(config, st, view));
    const QStringList again = ConfigFile::ReadLines(config.FilePath());
    // The two paths now take positions 162 and 163, which pushes the single widths line to the
    // end.
    EXPECT_EQ(again.mid(162), (QStringList{QStringLiteral("/backup/b.zip"), QStringLiteral("/backup/c.zip"),
                                           QStringLiteral("NorvGridColumnWidths = 40,0,0,0,0,0,0")}));
    EXPECT_EQ(config.BackupPaths().size(), 2);

    // Damaged widths count as fitted columns.
    config.SetOwnLine(QString::fromLatin1(ConfigFile::kGridColumnWidthsKey), QStringLiteral("x,-5,90000,120"));
    // SetOwnLine changes only the in-memory list; Save writes it to disk so the next load reads
    // the damaged text.
    ASSERT_TRUE(config.Save());
    LoadSettings(config, st, lock, view);
    // "x", -5 and 90000 each become 0, and only 120 is kept as written.
    EXPECT_EQ(view.GridColumnWidths, (QList<int>{0, 0, 0, 120}));
}
