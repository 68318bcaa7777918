/*
 * Checks how ConfigFile writes the settings file from the fixed ConfigTemplate lines, reads it
 * with any line ending, rewrites single lines by index, and keeps any lines after the template as
 * backup paths. It also covers IniReader's key and section matching and the handling of a damaged
 * file: it is set aside under a ".damaged" name, reported once through onProblem, and replaced by
 * the template. Further tests cover repair by key of a file whose lines moved, the single report
 * of a failed save, and an in-memory configuration that must behave exactly like the file.
 * LoadSettings and SaveLayoutSettings drive loads and saves as the program would, each in a fresh
 * temporary folder.
 */
#include "app/configfile.h"
#include "app/configtemplate.h"
#include "app/lockstate.h"
#include "app/mainsettings.h"
#include "app/settingssnapshot.h"
#include "app/viewsettings.h"
#include "foundation/textfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty, so a missing file and an empty one compare alike.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A fatal assertion inside a void helper returns from this helper only, and the calling test goes
// on.
void WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QString Golden()
{
    return QStringLiteral(NORVELLA_SOURCE_DIR "/data/Norvella.ini.golden");
}

} // namespace

TEST(ConfigFile, EnsureIniFileWritesTheGoldenTemplate)
{
    QTemporaryDir dir;
    ConfigFile config(dir.path());
    ASSERT_FALSE(config.Exists());
    ASSERT_TRUE(config.EnsureIniFile());
    const QByteArray written = ReadAll(config.FilePath());
    const QByteArray golden = ReadAll(Golden());
    ASSERT_FALSE(golden.isEmpty());
    // A new file gets the template's exact bytes: 162 lines, each ending in CRLF, the last
    // included, since every \n found is part of a \r\n.
    EXPECT_EQ(written, golden);
    EXPECT_EQ(written.count("\r\n"), 162);
    EXPECT_EQ(written.count('\n'), 162);
    EXPECT_TRUE(written.endsWith("NorvOptionsAKLActive = True\r\n"));
    // Group and others get no read permission on the new file.
    EXPECT_EQ(QFileInfo(config.FilePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

TEST(ConfigFile, EnsureIniFileKeepsAnExistingFile)
{
    QTemporaryDir dir;
    ConfigFile config(dir.path());
    WriteAll(config.FilePath(), "[Norvella]\r\nNorvLanguagePack = English\r\n");
    ASSERT_TRUE(config.EnsureIniFile());
    // An existing file is left byte for byte as it was, even one with only two lines.
    EXPECT_EQ(ReadAll(config.FilePath()), QByteArray("[Norvella]\r\nNorvLanguagePack = English\r\n"));
}

TEST(ConfigFile, EnsureIniFileReportsAnUnwritableFolder)
{
    ConfigFile config(QStringLiteral("/nonexistent-folder-for-norvella-tests"));
    QString error;
    // A folder that does not exist makes EnsureIniFile return false and fill in the error text.
    EXPECT_FALSE(config.EnsureIniFile(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ConfigFile, TemplateKeepsItsIrregularLines)
{
    const QStringList& t = ConfigTemplate::Lines();
    ASSERT_EQ(t.size(), 162);
    // Odd spacing, ":=" and trailing spaces are all kept character for character.
    EXPECT_EQ(t[7], QStringLiteral("NorvvorlexAsciilValues= False"));
    EXPECT_EQ(t[30], QStringLiteral("NorvOptionsClipboardClearProgramClose  = False"));
    EXPECT_EQ(t[52], QStringLiteral("ListgroupfontStyle[fsItalic] = False"));
    EXPECT_EQ(t[89], QStringLiteral("NorvStringAntiBruteForceAttack =  Qm7}tR2~vX9!hL4$wK8-zN3\u00ABpB6\u00BBcF1\u00BCyJ5}gD0~sT7!nV2$bH9-eWuk"));
    EXPECT_EQ(t[97], QStringLiteral("NorvOptionsDictionaryActive = 0 "));
    EXPECT_EQ(t[122], QStringLiteral("NorvGridPaswVisible:=  False"));
    for (int n = 101; n <= 117; ++n)
        EXPECT_EQ(t[n], QStringLiteral("Reserved"));
}

TEST(ConfigFile, PutIniLineChangesOneLineAndKeepsTheBackupTail)
{
    QTemporaryDir dir;
    ConfigFile config(dir.path());
    QStringList lines = ConfigTemplate::Lines();
    lines << QStringLiteral("/home/u/backup/schede1.zip") << QStringLiteral("/home/u/backup/schede2.zip");
    ASSERT_TRUE(ConfigFile::WriteLines(config.FilePath(), lines));
    ASSERT_TRUE(config.LoadListConf());

    ASSERT_TRUE(config.PutIniLine(95, QStringLiteral("NorvLanguagePack = English")));
    const QStringList after = ConfigFile::ReadLines(config.FilePath());
    ASSERT_EQ(after.size(), 164);
    for (int n = 0; n < after.size(); ++n) {
        if (n == 95)
            EXPECT_EQ(after[n], QStringLiteral("NorvLanguagePack = English"));
        else
            EXPECT_EQ(after[n], lines[n]) << "line " << n;
    }
    EXPECT_EQ(config.BackupPaths(), QStringList({QStringLiteral("/home/u/backup/schede1.zip"),
                                                 QStringLiteral("/home/u/backup/schede2.zip")}));
}

TEST(ConfigFile, WritersPadAShortOrMissingFileFromTheTemplate)
{
    QTemporaryDir dir;
    ConfigFile config(dir.path());
    // No file and nothing loaded: the write still lands on its line of a full template.
    ASSERT_TRUE(config.PutIniLine(153, QStringLiteral("NorvAlfaExpirationDate = 1")));
    QStringList lines = ConfigFile::ReadLines(config.FilePath());
    ASSERT_EQ(lines.size(), 162);
    EXPECT_EQ(lines[153], QStringLiteral("NorvAlfaExpirationDate = 1"));
    EXPECT_EQ(lines[152], ConfigTemplate::Line(152));

    // A short hand-made file keeps its own lines and gets the template's rest.
    WriteAll(config.FilePath(), "[Norvella]\nNorvWindowState = 800 x 600\n");
    ASSERT_TRUE(config.LoadListConf());
    ASSERT_EQ(config.ListConf.size(), 2);
    ASSERT_TRUE(config.PutIniLine(121, QStringLiteral("NorvToolBarVisible = False")));
    lines = ConfigFile::ReadLines(config.FilePath());
    ASSERT_EQ(lines.size(), 162);
    EXPECT_EQ(lines[1], QStringLiteral("NorvWindowState = 800 x 600"));
    EXPECT_EQ(lines[121], QStringLiteral("NorvToolBarVisible = False"));
    EXPECT_EQ(lines[120], ConfigTemplate::Line(120));
}

TEST(ConfigFile, ReadsEveryLineEndAndKeepsNonUtf8Bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.ini"));
    struct Case {
        QByteArray data;
        QStringList lines;
    };
    // CRLF, LF and lone CR all end a line. A final line end adds no empty line, blank lines in the
    // middle stay, a UTF-8 byte-order mark is dropped, and empty input gives no lines.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb\n", {"a", "", "b"}},
        {"\xEF\xBB\xBF" "a\r\n", {"a"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        WriteAll(path, c.data);
        EXPECT_EQ(ConfigFile::ReadLines(path), c.lines) << c.data.toStdString();
    }
    // A line in Windows-1252 (an old path with an accent) survives a save as UTF-8 text.
    WriteAll(path, "[Norvella]\r\nC:\\Schede\\citt\xE0.zip\r\nNorvLanguagePack = Fran\xC3\xA7" "ais\r\n");
    const QStringList lines = ConfigFile::ReadLines(path);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("C:\\Schede\\citt\u00E0.zip"));
    EXPECT_EQ(lines[2], QStringLiteral("NorvLanguagePack = Fran\u00E7ais"));
}

TEST(IniReader, MatchesKeysAndSectionsLikeTheProgramsReaders)
{
    // The first line comes before any section, so its value is never read.
    const IniReader ini(QStringList{
        QStringLiteral("NorvLanguagePack = Outside"),
        QStringLiteral("[norvella]"),
        QStringLiteral("Reserved"),
        QStringLiteral("  norvlanguagepack   =   English  "),
        QStringLiteral("NorvLanguagePack = Second"),
        QStringLiteral("NorvGridPaswVisible:=  True"),
        QStringLiteral("NorvEncryptionLeftMouse = False"),
        QStringLiteral("NorvPasswRound = 12x"),
        QStringLiteral("NorvArchiveRound = $10"),
        QStringLiteral("[Other]"),
        QStringLiteral("NorvToolBarVisible = False"),
        QStringLiteral(" [ NORVELLA ] "),
        QStringLiteral("NorvLanguagePack = Third"),
        QStringLiteral("NorvTipsVisible = True"),
    });
    const QString s = QStringLiteral("Norvella");
    // Section and key names match without regard to case, and both name and value are trimmed. The
    // fourth line gives "English", and later lines for the same key lose.
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("NorvLanguagePack"), QStringLiteral("Italiano")), QStringLiteral("English"));
    // A line written with ":=" does not define the key.
    EXPECT_FALSE(ini.HasKey(s, QStringLiteral("NorvGridPaswVisible")));
    // The name asked for is trimmed too, so the trailing space still matches.
    EXPECT_FALSE(ini.ReadBool(s, QStringLiteral("NorvEncryptionLeftMouse "), true));
    // A value with trailing letters gives the default, and a "$" prefix reads as hexadecimal, so
    // $10 is 16.
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("NorvPasswRound"), 1000), 1000);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("NorvArchiveRound"), 0), 16);
    // That key sits under [Other], so the asked section falls back to the default.
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("NorvToolBarVisible"), true));
    EXPECT_FALSE(ini.HasKey(s, QStringLiteral("Reserved")));
    // A section may come back; its keys count, and the first line of a key still wins.
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("NorvTipsVisible"), false));
    EXPECT_FALSE(ini.HasKey(QStringLiteral("Other"), QStringLiteral("NorvTipsVisible")));
}

TEST(ConfigFile, ADamagedFileIsSetAsideReportedOnceAndReplaced)
{
    enum class Kind { File, Folder, LinkToZero, Fifo };
    struct Case
    {
        const char* what;
        Kind kind;
        QByteArray content; // of a file
    } cases[] = {
        {"binary garbage", Kind::File, QByteArray("NorvWidth = 900\r\n\x00\x01\x02\xff\x7f garbage", 26)},
        {"a 10 MB line", Kind::File, QByteArray(10 << 20, 'A')},
        {"a line over the bound", Kind::File, QByteArray("[Norvella]\r\n") + QByteArray(ConfigFile::kMaxLineLength + 1, 'x')},
        {"a folder in its place", Kind::Folder, {}},
        // Neither is read: a link to an endless device, a FIFO nobody writes to.
        {"a link to /dev/zero", Kind::LinkToZero, {}},
        {"a FIFO", Kind::Fifo, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ConfigFile config(dir.path());
        const QByteArray encoded = QFile::encodeName(config.FilePath());
        switch (c.kind) {
        case Kind::File:
            WriteAll(config.FilePath(), c.content);
            break;
        case Kind::Folder:
            ASSERT_TRUE(QDir().mkpath(config.FilePath() + QStringLiteral("/inside")));
            break;
        case Kind::LinkToZero:
            ASSERT_EQ(::symlink("/dev/zero", encoded.constData()), 0);
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(encoded.constData(), 0600), 0);
            break;
        }
        // What the windows made before the settings are loaded read: refused, not hung on.
        EXPECT_EQ(config.LoadListConf(), c.kind == Kind::File && c.content.size() <= ConfigFile::kMaxFileSize);
        QList<ConfigFile::Problem> told;
        // The handler is set only after that load, so every report counted comes from
        // LoadSettings.
        config.onProblem = [&](ConfigFile::Problem p, const QString& detail) {
            told << p;
            EXPECT_FALSE(detail.isEmpty());
        };
        SettingsSnapshot state;
        LockSettings lock;
        ViewSettings view;
        LoadSettings(config, state, lock, view);
        // The second call finds the template already in place and reports nothing more.
        LoadSettings(config, state, lock, view);
        EXPECT_EQ(told, QList<ConfigFile::Problem>{ConfigFile::Problem::Damaged}) << "told once";
        const QString aside = config.FilePath() + QStringLiteral(".damaged");
        const QFileInfo kept(aside);
        // The original is moved aside as it is. A file keeps its bytes, a folder its contents, the
        // link stays a link, and the FIFO stays a special file.
        switch (c.kind) {
        case Kind::File:
            EXPECT_EQ(ReadAll(aside), c.content) << "the damaged file is kept as it was";
            break;
        case Kind::Folder:
            EXPECT_TRUE(QFileInfo::exists(aside + QStringLiteral("/inside")));
            break;
        case Kind::LinkToZero:
            EXPECT_TRUE(kept.isSymLink());
            break;
        case Kind::Fifo:
            EXPECT_TRUE(kept.exists() && !kept.isFile() && !kept.isDir());
            break;
        }
        // Afterwards both the file and the loaded lines equal the template.
        EXPECT_EQ(ConfigFile::ReadLines(config.FilePath()), ConfigTemplate::Lines());
        EXPECT_EQ(config.ListConf, ConfigTemplate::Lines());
    }

    // A file written by the program, or edited by hand within reason, is not damaged.
    QTemporaryDir dir;
    ConfigFile config(dir.path());
    WriteAll(config.FilePath(), ReadAll(Golden()) + "NorvHand\t= edited\n");
    // An extra LF-ended line with a tab after the CRLF lines is within bounds, and Damage returns
    // no value for it or for a missing file.
    EXPECT_FALSE(ConfigFile::Damage(config.FilePath()).has_value());
    EXPECT_FALSE(ConfigFile::Damage(dir.filePath(QStringLiteral("missing.ini"))).has_value());
}

TEST(ConfigFile, ASaveThatFailsSaysSoOnceUntilASaveWorks)
{
    QTemporaryDir dir;
    ConfigFile config(dir.path());
    ASSERT_TRUE(config.EnsureIniFile());
    QList<ConfigFile::Problem> told;
    config.onProblem = [&](ConfigFile::Problem p, const QString&) { told << p; };
    config.LoadListConf();

    // Something put a folder where the file must go: no save can work.
    ASSERT_TRUE(QFile::remove(config.FilePath()));
    ASSERT_TRUE(QDir().mkpath(config.FilePath() + QStringLiteral("/x")));
    // PutIniLine and Save both fail, yet CannotSave is reported only once.
    EXPECT_FALSE(config.PutIniLine(95, QStringLiteral("NorvLanguagePack = Italiano")));
    EXPECT_FALSE(config.Save());
    EXPECT_EQ(told, QList<ConfigFile::Problem>{ConfigFile::Problem::CannotSave});

    ASSERT_TRUE(QDir(config.FilePath()).removeRecursively());
    // A Save that works clears the report, so the next failure is reported again.
    EXPECT_TRUE(config.Save());
    ASSERT_TRUE(QFile::remove(config.FilePath()));
    ASSERT_TRUE(QDir().mkpath(config.FilePath() + QStringLiteral("/x")));
    EXPECT_FALSE(config.Save());
    EXPECT_EQ(told.size(), 2) << "a new failure after a save that worked is told again";
}

// A file with its lines out of place is repaired by key: every setting and the recent cards
// are kept, a missing key gets its default, the file as it was is kept as
// "Norvella.ini.damaged", and the user is told once.
TEST(ConfigFile, LinesOutOfPlaceAreRepairedByKey)
{
    QStringList mine = ConfigTemplate::Lines();
    // set rewrites every line that starts with the key followed by " =".
    auto set = [&](const QString& key, const QString& value) {
        for (QString& line : mine)
            if (line.startsWith(key + QStringLiteral(" =")))
                line = key + QStringLiteral(" = ") + value;
    };
    set(QStringLiteral("NorvArchiveRound"), QStringLiteral("9000"));
    set(QStringLiteral("NorvGroupFirstUpperCase"), QStringLiteral("False"));
    set(QStringLiteral("NorvLanguagePack"), QStringLiteral("English"));
    for (int n = 101; n < 116; ++n)
        mine[n] = QStringLiteral("%1 /schede/carta%2.tlq").arg(n - 100, 2, 10, QLatin1Char('0')).arg(n);
    mine[116] = QStringLiteral("00 /schede/nuova.tlq");
    mine[117] = QStringLiteral("07 NorvellaRecentListCount");
    const QStringList defaults = ConfigTemplate::Lines();
    auto without = [&](QList<int> lines) {
        QStringList out = mine;
        // Removing from the highest index down keeps each index pointing into the original list.
        std::sort(lines.begin(), lines.end(), std::greater<>());
        for (int n : lines)
            out.removeAt(n);
        return out;
    };
    // These indexes are looked up rather than fixed, so the case follows the template if those
    // keys move.
    const int languageLine = int(mine.indexOf(QStringLiteral("NorvLanguagePack = English")));
    const int roundLine = int(mine.indexOf(QStringLiteral("NorvArchiveRound = 9000")));
    struct Case {
        const char* what;
        QStringList file;
        QStringList expected;
    } cases[] = {
        {"one line deleted", without({40}), [&] {
             // A lost line gets its template default back at its own place, and no line after it
             // shifts.
             QStringList e = mine;
             e[40] = defaults[40];
             return e;
         }()},
        {"two keys deleted, the others kept", without({languageLine, roundLine}), [&] {
             QStringList e = mine;
             e[languageLine] = defaults[languageLine];
             e[roundLine] = defaults[roundLine];
             return e;
         }()},
        {"a line added above the recent cards", [&] {
             QStringList f = mine;
             // A stray line is dropped and the lines after it return to their places, so the
             // expected file is mine.
             f.insert(60, QStringLiteral("stray"));
             return f;
         }(), mine},
        {"two lines swapped", [&] {
             QStringList f = mine;
             // Two swapped settings are put back in place by key.
             f.swapItemsAt(10, 11);
             return f;
         }(), mine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ConfigFile config(dir.path());
        WriteAll(config.FilePath(), TextFile::Encode(c.file));
        QList<ConfigFile::Problem> told;
        QStringList details;
        config.onProblem = [&](ConfigFile::Problem p, const QString& detail) {
            told << p;
            details << detail;
        };
        SettingsSnapshot state;
        LockSettings lock;
        ViewSettings view;
        LoadSettings(config, state, lock, view);
        LoadSettings(config, state, lock, view);
        EXPECT_EQ(told, QList<ConfigFile::Problem>{ConfigFile::Problem::Repaired}) << "told once";
        const QString aside = config.FilePath() + QStringLiteral(".damaged");
        // The report's detail is the path of the set-aside copy, and that copy keeps the bytes as
        // written.
        EXPECT_EQ(details, QStringList{aside});
        EXPECT_EQ(ReadAll(aside), TextFile::Encode(c.file));
        EXPECT_EQ(ConfigFile::ReadLines(config.FilePath()), c.expected);
        EXPECT_EQ(config.ListConf.mid(0, ConfigTemplate::kLineCount), c.expected);
    }
    // The file as the program writes it needs no repair.
    EXPECT_EQ(ConfigFile::RepairByKey(mine), mine);
    EXPECT_EQ(ConfigFile::RepairByKey(defaults), defaults);
}

// A file with five recent cards that lost a line, gained foreign, blank or duplicated lines:
// every recent card, the current card and the count line are back on their own lines, in
// order, and every setting found is kept.
TEST(ConfigFile, RepairKeepsEveryRecentCardAndTheCurrentCard)
{
    QStringList mine = ConfigTemplate::Lines();
    mine[29] = QStringLiteral("NorvOptionsTimeProgramClose = 12");
    mine[95] = QStringLiteral("NorvLanguagePack = English");
    for (int i = 0; i < 5; ++i)
        mine[101 + i] = QStringLiteral("%1 /schede/carta %2.tlq").arg(5 - i, 2, 10, QLatin1Char('0')).arg(i + 1);
    // The card paths contain spaces, and the current card's path contains " = ". The line after
    // the template is a backup path.
    mine[116] = QStringLiteral("00 /schede/corrente = mia.tlq");
    mine[117] = QStringLiteral("09 NorvellaRecentListCount");
    mine.append(QStringLiteral("/backup/archivio.zip"));
    const QStringList defaults = ConfigTemplate::Lines();
    // Insertions run from the highest index down, so each index refers to mine before any
    // insertion.
    auto inserted = [&](QList<std::pair<int, QString>> at) {
        QStringList f = mine;
        std::sort(at.begin(), at.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [n, line] : at)
            f.insert(n, line);
        return f;
    };
    struct Case {
        const char* what;
        QStringList file;
        QStringList expected;
    } cases[] = {
        {"line 11 removed", [&] {
             QStringList f = mine;
             f.removeAt(11);
             return f;
         }(), [&] {
             QStringList e = mine;
             e[11] = defaults[11];
             return e;
         }()},
        {"three foreign lines", inserted({{40, QStringLiteral("Pippo")}, {103, QStringLiteral("estraneo = 1")},
                                          {117, QStringLiteral("[Altro]")}}),
         mine},
        {"three foreign lines above", inserted({{1, QStringLiteral("a")}, {2, QStringLiteral("b")},
                                                {3, QStringLiteral("c")}}),
         mine},
        {"a blank line", inserted({{104, QString()}}), mine},
        {"a blank line above", inserted({{60, QString()}}), mine},
        {"a duplicated key", inserted({{103, mine[29]}}), mine},
        {"a duplicated key above", inserted({{90, mine[95]}}), mine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ConfigFile config(dir.path());
        WriteAll(config.FilePath(), TextFile::Encode(c.file));
        QList<ConfigFile::Problem> told;
        config.onProblem = [&](ConfigFile::Problem p, const QString&) { told << p; };
        EXPECT_TRUE(config.RepairIfDamaged());
        EXPECT_EQ(told, QList<ConfigFile::Problem>{ConfigFile::Problem::Repaired});
        const QStringList repaired = ConfigFile::ReadLines(config.FilePath());
        EXPECT_EQ(repaired.mid(101, 17), c.expected.mid(101, 17));
        EXPECT_EQ(repaired, c.expected);
    }
    // Recent cards with empty slots between them, as the program may leave them, need no repair.
    QStringList gaps = mine;
    // A Reserved slot between cards counts as an empty slot and not as damage.
    gaps[102] = QStringLiteral("Reserved");
    EXPECT_EQ(ConfigFile::RepairByKey(gaps), gaps);
}

// The configuration held in memory (the fuzz target's way in) goes through the same checks,
// repairs and saves as the file: the same problems told, the same lines, the same bytes saved
// and set aside.
TEST(ConfigFile, InMemoryItIsReadRepairedAndSavedAsTheFileIs)
{
    const QByteArray golden = ReadAll(Golden());
    ASSERT_FALSE(golden.isEmpty());
    QStringList lineLost = ConfigFile::ReadLines(Golden());
    lineLost.removeAt(40);
    QByteArray edited = golden;
    // One case adds a UTF-8 mark to this file and turns every CRLF into a lone CR.
    edited.replace("NorvLanguagePack = Italiano", "NorvLanguagePack = English");
    const struct Case {
        const char* what;
        std::optional<QByteArray> bytes; // none: no file
    } cases[] = {
        {"no file", std::nullopt},
        {"the template", golden},
        {"edited, with a byte-order mark and lone CR ends", "\xEF\xBB\xBF" + QByteArray(edited).replace("\r\n", "\r")},
        {"a line lost", TextFile::Encode(lineLost)},
        {"binary bytes", golden + QByteArray("\x00\x01", 2)},
        {"over the bound", QByteArray(ConfigFile::kMaxFileSize + 1, 'x')},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ConfigFile onDisk(dir.path());
        if (c.bytes)
            WriteAll(onDisk.FilePath(), *c.bytes);
        ConfigFile inMemory = ConfigFile::InMemory(c.bytes);
        struct Run {
            QList<ConfigFile::Problem> told;
            QStringList lines;
            int width = 0;
            QString language;
        };
        // run loads, saves a width of 777, loads again into fresh settings and then records the
        // reports, lines, width and language.
        auto run = [](ConfigFile& config) {
            Run r;
            // The handler holds r by reference and is cleared before r is returned, so no dangling
            // reference is left on the config.
            config.onProblem = [&r](ConfigFile::Problem p, const QString&) { r.told << p; };
            SettingsSnapshot state;
            LockSettings lock;
            ViewSettings view;
            LoadSettings(config, state, lock, view);
            view.Width = 777;
            EXPECT_TRUE(SaveLayoutSettings(config, state, view));
            SettingsSnapshot again;
            ViewSettings againView;
            LoadSettings(config, again, lock, againView);
            r.lines = config.ListConf;
            r.width = againView.Width;
            r.language = config.ReadString(QStringLiteral("NorvLanguagePack"), QString());
            config.onProblem = nullptr;
            return r;
        };
        const Run disk = run(onDisk);
        const Run memory = run(inMemory);
        EXPECT_EQ(memory.told, disk.told);
        EXPECT_EQ(memory.lines, disk.lines);
        EXPECT_EQ(memory.width, 777);
        EXPECT_EQ(memory.language, disk.language);
        // The bytes the memory config saved must equal the file on disk.
        EXPECT_EQ(inMemory.MemoryBytes().value_or("(none)"), ReadAll(onDisk.FilePath()));
        const QString aside = onDisk.FilePath() + QStringLiteral(".damaged");
        // When no ".damaged" file exists on disk, the memory config must hold no damaged copy
        // either.
        EXPECT_EQ(inMemory.MemoryDamagedCopy().value_or("(none)"),
                  QFileInfo::exists(aside) ? ReadAll(aside) : QByteArray("(none)"));
    }
}
