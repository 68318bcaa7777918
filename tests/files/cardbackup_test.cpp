/*
 * Tests the backup of card files into a zip archive, their restore into a folder, and the backup
 * settings and recent-archive list kept in the program's config file. Most tests build three cards
 * with the Cards fixture, archive them with CardBackup::Backup, inspect the archive's local
 * headers through the ZipFixture helpers, and restore with CardBackup::Restore. They then check
 * the restored bytes, the folder listing, the reported problem and whether the archive was
 * deleted. Tests that lower process limits or change file permissions put them back before
 * asserting. Tests that need unzip or 7z skip that part when the tool is not on the path.
 */
#include "files/backupsettings.h"
#include "files/cardbackup.h"
#include "files/recentarchives.h"

#include "app/configfile.h"
#include "app/configtemplate.h"
#include "files/zipfixture.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "card/cardfile.h"

#include <algorithm>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using namespace ZipFixture;

// Views the characters of a NUL-terminated string as bytes, without the terminator, so a literal
// can be passed wherever a password is taken.
ByteView Text(const char* text)
{
    return AsBytes(std::string_view(text));
}

// Three cards in a folder of their own.
struct Cards {
    // Temporary folder that holds the cards, the archives and the restore folders; it is deleted
    // with the fixture.
    QTemporaryDir dir;
    // Full paths of the cards; paths[i] and contents[i] describe the same card.
    QStringList paths;
    QList<QByteArray> contents;
    Cards()
    {
        // The third name holds accented letters, so the check on stored names below also covers
        // their UTF-8 form.
        const char* names[] = {"Banca.tlq", "Lavoro.tlq", "Casa àè.tlq"};
        for (int i = 0; i < 3; ++i) {
            paths << dir.filePath(QStringLiteral("Schede/") + QString::fromUtf8(names[i]));
            // Each card gets different noise, so a card restored under another card's name shows
            // up as a byte mismatch.
            contents << Noise(1000 + 7919 * i, 10 + unsigned(i));
        }
        // The Schede folder must exist before the cards are written into it.
        QDir().mkpath(dir.filePath(QStringLiteral("Schede")));
        for (int i = 0; i < 3; ++i)
            WriteBytes(paths[i], contents[i]);
    }
};

// Runs the full round trip once with no password, once with a short one and once with a long one.
TEST(CardBackup, BackupThenRestoreGivesByteIdenticalCardsUnderBareNames)
{
    for (const char* password : {"", "segreto", "quaranta-caratteri-di-password-1234567890"}) {
        SCOPED_TRACE(password);
        Cards cards;
        const QString archive = cards.dir.filePath(QStringLiteral("copia.zip"));
        ASSERT_TRUE(CardBackup::Backup(cards.paths, archive, ZipLevel::Maximum, Text(password)));

        const std::vector<LocalHeader> headers = LocalHeaders(ReadBytes(archive));
        // One local header per card, in the order the paths were given.
        ASSERT_EQ(headers.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            // Entries are stored under the bare file name, without the Schede folder.
            EXPECT_EQ(QString::fromUtf8(headers[i].name), QFileInfo(cards.paths[int(i)]).fileName());
            // Bit 0 of the general-purpose flags is the format's encryption flag, so it is set
            // only when the password is not empty.
            EXPECT_EQ(headers[i].flags & 1, *password ? 1 : 0);
            // Version needed 20 is the format's version 2.0.
            EXPECT_EQ(headers[i].versionNeeded, 20);
        }

        const QString dest = cards.dir.filePath(QStringLiteral("ripristino"));
        ASSERT_TRUE(QDir().mkdir(dest));
        // The callback is null and the last argument is false, so nothing is asked and the archive
        // must survive (checked below).
        const CardBackup::RestoreOutcome restored = CardBackup::Restore(archive, dest, Text(password), nullptr, false);
        // The outcome converts to true on success, and result.detail carries the message shown
        // when it fails.
        ASSERT_TRUE(restored) << restored.result.detail.toStdString();
        EXPECT_EQ(restored.report.written.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ReadBytes(dest + QLatin1Char('/') + QFileInfo(cards.paths[i]).fileName()), cards.contents[i]);
        // Exactly three files in the folder means the restore left no temporary files behind.
        EXPECT_EQ(Listing(dest).size(), 3);
        EXPECT_TRUE(QFile::exists(archive));
    }
}

// The archives open with the standard tools, with and without a password.
TEST(CardBackup, StandardToolsOpenTheArchive)
{
    // Each tool is a program name plus a function that builds its command line for an archive, a
    // destination and a password.
    const struct {
        const char* tool;
        QStringList (*arguments)(const QString& archive, const QString& dest, const QString& password);
    } tools[] = {
        {"unzip",
         [](const QString& archive, const QString& dest, const QString& password) {
             // unzip gets -P only for a non-empty password; with no -P it would not be given one
             // at all.
             QStringList args{QStringLiteral("-q")};
             if (!password.isEmpty())
                 args << QStringLiteral("-P") << password;
             return args << archive << QStringLiteral("-d") << dest;
         }},
        {"7z",
         [](const QString& archive, const QString& dest, const QString& password) {
             // 7z always gets -p; an empty value after it means no password, which also stops it
             // from prompting.
             return QStringList{QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-p") + password,
                                QStringLiteral("-o") + dest, archive};
         }},
    };
    // Stays false when neither tool is found, so the test is skipped rather than reported as
    // passed.
    bool ranOne = false;
    for (const auto& tool : tools) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool.tool));
        if (program.isEmpty())
            continue;
        for (const QString& password : {QString(), QStringLiteral("segreto")}) {
            SCOPED_TRACE(std::string(tool.tool) + " " + password.toStdString());
            Cards cards;
            // The .arj name still holds zip data, so this also shows that the tools go by the
            // content and not by the extension.
            const QString archive = cards.dir.filePath(QStringLiteral("copia.arj"));
            // The password is plain ASCII, so its Latin-1 bytes are the same bytes the tools
            // receive.
            ASSERT_TRUE(CardBackup::Backup(cards.paths, archive, ZipLevel::Normal, AsBytes(password.toLatin1())));
            const QString dest = cards.dir.filePath(QStringLiteral("fuori"));
            QProcess run;
            run.start(program, tool.arguments(archive, dest, password));
            // Waits at most 60 seconds for the tool to finish.
            ASSERT_TRUE(run.waitForFinished(60000));
            EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(ReadBytes(dest + QLatin1Char('/') + QFileInfo(cards.paths[i]).fileName()), cards.contents[i]);
            ranOne = true;
        }
    }
    if (!ranOne)
        GTEST_SKIP() << "neither unzip nor 7z is installed";
}

// Each case is an input path, an extension and the expected path.
TEST(CardBackup, ArchivePathNeverGetsASecondExtension)
{
    // A trailing .zip or .arj, in any case, is replaced by the requested extension in lower case,
    // as copia.ZIP with .zip gives copia.zip and copia.zip with .arj gives copia.arj. Any other
    // ending, or a .zip that is not last as in copia.zip.bak, only gets the extension appended.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/b/copia", ".zip", "/b/copia.zip"},          {"/b/copia", ".arj", "/b/copia.arj"},
        {"/b/copia.zip", ".zip", "/b/copia.zip"},      {"/b/copia.arj", ".arj", "/b/copia.arj"},
        {"/b/copia.ZIP", ".zip", "/b/copia.zip"},      {"/b/copia.zip", ".arj", "/b/copia.arj"},
        {"/b/copia.tar", ".zip", "/b/copia.tar.zip"},  {"/b/copia.zip.bak", ".zip", "/b/copia.zip.bak.zip"},
    };
    for (const auto& [field, extension, expected] : cases)
        EXPECT_EQ(CardBackup::ArchivePath(QString::fromUtf8(field), QString::fromUtf8(extension)), QString::fromUtf8(expected)) << field;
}

// Every refused backup must leave the earlier archive at the same path byte for byte.
TEST(CardBackup, RefusedBackupsWriteNoArchiveAndKeepTheOldOne)
{
    Cards cards;
    const QString unreadable = cards.dir.filePath(QStringLiteral("Schede/Chiusa.tlq"));
    // Mode 0 makes this card unreadable to anyone but root.
    WriteBytes(unreadable, "card");
    ::chmod(QFile::encodeName(unreadable).constData(), 0);
    const QString otherFolder = cards.dir.filePath(QStringLiteral("Altre"));
    QDir().mkdir(otherFolder);
    // A card with the same bare name as Banca.tlq but in another folder, which would collide in
    // the archive because entries are stored without their folder.
    WriteBytes(otherFolder + QStringLiteral("/Banca.tlq"), "another card of the same name");
    struct Case {
        const char* what;
        QStringList cards;
        const char* password;
        CardBackup::BackupProblem expected;
    };
    // Passwords of one and of four characters are refused, while an empty password is accepted and
    // means no protection.
    const Case cases[] = {
        {"no cards", {}, "", CardBackup::BackupProblem::NoCards},
        {"one character", cards.paths, "a", CardBackup::BackupProblem::PasswordTooShort},
        {"four characters", cards.paths, "abcd", CardBackup::BackupProblem::PasswordTooShort},
        {"same name", cards.paths + QStringList{otherFolder + QStringLiteral("/Banca.tlq")}, "", CardBackup::BackupProblem::SameName},
        {"missing card", cards.paths + QStringList{cards.dir.filePath(QStringLiteral("Schede/Via.tlq"))}, "",
         CardBackup::BackupProblem::CannotRead},
        {"unreadable card", cards.paths + QStringList{unreadable}, "", CardBackup::BackupProblem::CannotRead},
    };
    const QString archive = cards.dir.filePath(QStringLiteral("copia.zip"));
    WriteBytes(archive, "the previous archive");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (QLatin1String(c.what) == QLatin1String("unreadable card") && ::geteuid() == 0)
            continue;   // root reads anything
        EXPECT_EQ(CardBackup::Backup(c.cards, archive, ZipLevel::Fastest, Text(c.password)).problem, c.expected);
        EXPECT_EQ(ReadBytes(archive), QByteArray("the previous archive"));
    }
    // A parent folder that does not exist is not made for the archive, and the backup reports
    // CannotWrite.
    EXPECT_EQ(CardBackup::Backup(cards.paths, cards.dir.filePath(QStringLiteral("no/such/folder/x.zip")), ZipLevel::Fastest, {}).problem,
              CardBackup::BackupProblem::CannotWrite);
}

// Backs up with one password, then makes every card newer so that any overwrite by the restore
// would show.
TEST(CardBackup, AFailedRestoreLeavesTheCardsAsTheyWere)
{
    Cards cards;
    const QString archive = cards.dir.filePath(QStringLiteral("copia.zip"));
    ASSERT_TRUE(CardBackup::Backup(cards.paths, archive, ZipLevel::Fastest, Text("giusta")));
    for (const QString& path : cards.paths)
        WriteBytes(path, "newer card");
    const QString folder = cards.dir.filePath(QStringLiteral("Schede"));
    const QStringList before = Listing(folder);
    // An empty password, a wrong one, and the right one missing its last letter.
    for (const char* password : {"", "sbagliata", "giust"}) {
        bool asked = false;
        const CardBackup::RestoreOutcome outcome =
            CardBackup::Restore(archive, folder, Text(password), [&](const QString&) { return asked = true; }, true);
        EXPECT_FALSE(outcome);
        EXPECT_FALSE(asked);
        EXPECT_FALSE(outcome.archiveDeleted);
        EXPECT_TRUE(QFile::exists(archive));
        // The same listing means no temporary files or partial cards were left behind.
        EXPECT_EQ(Listing(folder), before);
        for (const QString& path : cards.paths)
            EXPECT_EQ(ReadBytes(path), QByteArray("newer card"));
    }
    // An archive that does not exist also gives a failed outcome.
    EXPECT_FALSE(CardBackup::Restore(cards.dir.filePath(QStringLiteral("via.zip")), folder, {}, nullptr, false));
}

// Card 0 and card 1 become newer than the backup and card 2 is removed, so the restore meets each
// case of an existing target.
TEST(CardBackup, RestoreOverTheCardsAsksAndCanDeleteTheArchive)
{
    Cards cards;
    const QString archive = cards.dir.filePath(QStringLiteral("copia.zip"));
    ASSERT_TRUE(CardBackup::Backup(cards.paths, archive, ZipLevel::Fastest, {}));
    WriteBytes(cards.paths[0], "newer card");
    WriteBytes(cards.paths[1], "newer card");
    QFile::remove(cards.paths[2]);
    QStringList asked;
    const CardBackup::RestoreOutcome outcome = CardBackup::Restore(
        archive, cards.dir.filePath(QStringLiteral("Schede")), {},
        [&](const QString& target) {
            asked << target;
            return target == cards.paths[1];
        },
        true);
    // Card 0 keeps its newer bytes, card 1 gets the backup's bytes, and card 2 is written without
    // asking because it was missing.
    ASSERT_TRUE(outcome);
    EXPECT_EQ(asked, QStringList({cards.paths[0], cards.paths[1]}));
    EXPECT_EQ(ReadBytes(cards.paths[0]), QByteArray("newer card"));
    EXPECT_EQ(ReadBytes(cards.paths[1]), cards.contents[1]);
    EXPECT_EQ(ReadBytes(cards.paths[2]), cards.contents[2]);
    // The last argument was true and the restore succeeded, so the archive is deleted.
    EXPECT_TRUE(outcome.archiveDeleted);
    EXPECT_FALSE(QFile::exists(archive));
}

// A restore holds a few files open whatever the number of cards: 5,000 cards back up and
// restore under a limit of 256 descriptors.
TEST(CardBackup, ThousandsOfCardsRestoreUnderALowDescriptorLimit)
{
    // Enough cards that a restore keeping one descriptor per card would exceed the lowered limit.
    constexpr int kCards = 5000;
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("Schede"));
    ASSERT_TRUE(QDir().mkpath(from));
    QStringList paths;
    for (int i = 0; i < kCards; ++i) {
        // Names run from c0000 to c4999, padded to four digits, and each card holds its number
        // written five times.
        paths << from + QStringLiteral("/c%1.tlq").arg(i, 4, 10, QLatin1Char('0'));
        ASSERT_TRUE(WriteBytes(paths.last(), QByteArray::number(i).repeated(5)));
    }
    const QString archive = dir.filePath(QStringLiteral("copia.zip"));
    const QString dest = dir.filePath(QStringLiteral("ripristino"));
    ASSERT_TRUE(QDir().mkdir(dest));

    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    // Takes the lower of 256 and the current soft limit, so the limit is never raised.
    low.rlim_cur = std::min<rlim_t>(256, old.rlim_cur);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    // Both calls run under the low limit and the old limit is put back before any assertion, so a
    // failing assertion cannot leave the process with few descriptors.
    const CardBackup::BackupOutcome backup = CardBackup::Backup(paths, archive, ZipLevel::Fastest, Text("segreto"));
    const CardBackup::RestoreOutcome restored = CardBackup::Restore(archive, dest, Text("segreto"), nullptr, false);
    ::setrlimit(RLIMIT_NOFILE, &old);

    ASSERT_TRUE(backup) << backup.detail.toStdString();
    ASSERT_TRUE(restored) << restored.result.detail.toStdString();
    EXPECT_EQ(restored.report.written.size(), kCards);
    EXPECT_EQ(Listing(dest).size(), kCards);
    // Spot-checks a few cards, the first and the last included.
    for (const int i : {0, 1017, 1018, kCards - 1})
        EXPECT_EQ(ReadBytes(dest + QLatin1Char('/') + QFileInfo(paths[i]).fileName()), QByteArray::number(i).repeated(5));
}

// A backup holds cards: a restore writes only those, lists the rest and keeps the archive that
// holds it; an archive without a card writes nothing.
TEST(CardBackup, RestoreWritesOnlyTheCards)
{
    // RawArchive writes entries under any name, so the archive can hold things a backup never
    // makes.
    QTemporaryDir dir;
    const QString dest = dir.filePath(QStringLiteral("Schede"));
    ASSERT_TRUE(QDir().mkdir(dest));
    const QString archive = dir.filePath(QStringLiteral("copia.zip"));
    // Only Banca.tlq and Lavoro.TLQ qualify: a bare name with the tlq extension in any case that
    // does not start with a dot. The others are a hidden file, a script, an ini file, an entry
    // inside a folder, a hidden card and a name with no extension.
    ASSERT_TRUE(WriteBytes(archive, RawArchive({{"Banca.tlq", "card one"},
                                                {".bashrc", "rm -rf ~"},
                                                {"run.sh", "#!/bin/sh"},
                                                {"Norvella.ini", "[Norvella]"},
                                                {"Lavoro.TLQ", "card two"},
                                                {"Schede/Altra.tlq", "in a folder"},
                                                {".nascosta.tlq", "hidden"},
                                                {"tlq", "no extension"}})));
    const CardBackup::RestoreOutcome outcome = CardBackup::Restore(archive, dest, {}, nullptr, true);
    ASSERT_TRUE(outcome) << outcome.result.detail.toStdString();
    EXPECT_EQ(Listing(dest), QStringList({QStringLiteral("Banca.tlq"), QStringLiteral("Lavoro.TLQ")}));
    // Entries that are not written are reported as skipped, in archive order.
    EXPECT_EQ(outcome.report.skipped, QStringList({QStringLiteral(".bashrc"), QStringLiteral("run.sh"), QStringLiteral("Norvella.ini"),
                                                   QStringLiteral("Schede/Altra.tlq"), QStringLiteral(".nascosta.tlq"),
                                                   QStringLiteral("tlq")}));
    // The delete flag is set, yet the archive stays because it held entries that were not
    // restored.
    EXPECT_FALSE(outcome.archiveDeleted);
    EXPECT_TRUE(QFile::exists(archive));

    // An archive with no card at all fails as NoCards and writes nothing.
    ASSERT_TRUE(WriteBytes(archive, RawArchive({{".bashrc", "rm -rf ~"}, {"zeros.bin", QByteArray(4096, '\0')}})));
    const CardBackup::RestoreOutcome none = CardBackup::Restore(archive, dest, {}, nullptr, true);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.problem, CardBackup::RestoreProblem::NoCards);
    EXPECT_EQ(Listing(dest), QStringList({QStringLiteral("Banca.tlq"), QStringLiteral("Lavoro.TLQ")}));
    EXPECT_TRUE(QFile::exists(archive));

    ZipEntry big;
    // A card of exactly kMaxCardBytes is accepted and one byte more is refused.
    big.size = std::uint64_t(CardFile::kMaxCardBytes);
    EXPECT_TRUE(CardBackup::IsCardEntry(big, QStringLiteral("a.tlq")));
    big.size += 1;
    EXPECT_FALSE(CardBackup::IsCardEntry(big, QStringLiteral("a.tlq")));
}

// A destination that is missing is made, folders above it included; when nothing is restored
// the folders made for it go again.
TEST(CardBackup, ARestoreMakesAMissingFolderAndRemovesItWhenItFails)
{
    Cards cards;
    const QString archive = cards.dir.filePath(QStringLiteral("copia.zip"));
    ASSERT_TRUE(CardBackup::Backup(cards.paths, archive, ZipLevel::Fastest, Text("giusta")));
    const QString top = cards.dir.filePath(QStringLiteral("nuovo"));
    // Three levels of folders below the cards' folder, none of which exists yet.
    const QString dest = top + QStringLiteral("/programma/Schede");

    const CardBackup::RestoreOutcome wrong = CardBackup::Restore(archive, dest, Text("sbagliata"), nullptr, false);
    EXPECT_EQ(wrong.problem, CardBackup::RestoreProblem::WrongPassword);
    // The failed restore removes every folder it made, up to the top one.
    EXPECT_FALSE(QFileInfo::exists(top));

    const CardBackup::RestoreOutcome restored = CardBackup::Restore(archive, dest, Text("giusta"), nullptr, false);
    ASSERT_TRUE(restored) << restored.result.detail.toStdString();
    for (int i = 0; i < cards.paths.size(); ++i)
        EXPECT_EQ(ReadBytes(dest + QLatin1Char('/') + QFileInfo(cards.paths[i]).fileName()), cards.contents[i]);
    // The folders made by a restore cannot be read by group or others.
    EXPECT_EQ(QFileInfo(dest).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

// A wrong password passes the format's one-byte check of an entry about once in 256 tries and
// then fails as damaged data; such a password is still told as wrong, and a truly damaged
// archive as damaged.
TEST(CardBackup, AWrongPasswordThatPassesAnEntrysCheckIsToldAsWrong)
{
    // The password check can pass by chance, so this test searches for a wrong password that gets
    // through it.
    Cards cards;
    const QString archive = cards.dir.filePath(QStringLiteral("copia.zip"));
    ASSERT_TRUE(CardBackup::Backup(cards.paths, archive, ZipLevel::Fastest, Text("giusta")));
    ZipReader reader;
    ASSERT_TRUE(reader.Open(archive));
    const ZipEntry first = reader.Entries().front();
    std::string lucky;
    // Up to 100000 numbered wrong passwords are tried on the first entry. One that passes the
    // check then fails as Damaged, and the search stops there.
    for (int n = 0; n < 100000 && lucky.empty(); ++n) {
        const std::string candidate = "sbagliata" + std::to_string(n);
        SecureBytes bytes;
        if (reader.Read(first, Text(candidate.c_str()), bytes).status == ZipStatus::Damaged)
            lucky = candidate;
    }
    ASSERT_FALSE(lucky.empty());
    const QString dest = cards.dir.filePath(QStringLiteral("ripristino"));
    // Restore must still call such a password wrong and not damaged.
    EXPECT_EQ(CardBackup::Restore(archive, dest, Text(lucky.c_str()), nullptr, false).problem,
              CardBackup::RestoreProblem::WrongPassword);

    QByteArray damaged = ReadBytes(archive);
    // The data starts after the 30-byte fixed part of the first local header, its name, whose
    // length is at offset 26, and its extra field, whose length is at offset 28.
    const qsizetype data = 30 + Get16(damaged, 26) + Get16(damaged, 28);
    // Skips the 12-byte encryption header and flips 40 bytes of compressed data from byte 200 on,
    // leaving the password check intact.
    for (qsizetype at = data + 12 + 200; at < data + 12 + 240; ++at)
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    ASSERT_TRUE(WriteBytes(archive, damaged));
    EXPECT_EQ(CardBackup::Restore(archive, dest, Text("giusta"), nullptr, false).problem, CardBackup::RestoreProblem::Damaged);
    // dest was never made before, so the failed restore must also remove the folder it created.
    EXPECT_FALSE(QFileInfo::exists(dest));
}

// What an interrupted restore or save of a card left in the folder goes at the next restore;
// other files stay.
TEST(CardBackup, RestoreRemovesStrayTemporaryCards)
{
    // A stray is a hidden card name, with the tlq extension in any case, followed by a fixed tag
    // and exactly six characters.
    Cards cards;
    const QString archive = cards.dir.filePath(QStringLiteral("copia.zip"));
    ASSERT_TRUE(CardBackup::Backup(cards.paths, archive, ZipLevel::Fastest, Text("giusta")));
    const QString dest = cards.dir.filePath(QStringLiteral("ripristino"));
    ASSERT_TRUE(QDir().mkdir(dest));
    const QStringList strays{QStringLiteral(".Banca.tlq.norvella-a1B2c3"), QStringLiteral(".Altra.TLQ.norvella-ZZZZZZ")};
    // These differ from a stray in one point each: a base name that is not a card, only five
    // trailing characters, no leading dot, or a plain file. They must stay.
    const QStringList others{QStringLiteral(".Norvella.ini.norvella-a1B2c3"), QStringLiteral(".Banca.tlq.norvella-a1B2c"),
                             QStringLiteral("Banca.tlq.norvella-a1B2c3"), QStringLiteral("note.txt")};
    for (const QString& name : strays + others)
        ASSERT_TRUE(WriteBytes(dest + QLatin1Char('/') + name, "partial"));

    // A failed restore changes nothing, strays included.
    EXPECT_FALSE(CardBackup::Restore(archive, dest, Text("sbagliata"), nullptr, false));
    // The failed restore leaves strays and others alike.
    EXPECT_EQ(Listing(dest).size(), strays.size() + others.size());

    ASSERT_TRUE(CardBackup::Restore(archive, dest, Text("giusta"), nullptr, false));
    // After a successful restore the folder holds the others and the three cards, and no strays.
    QStringList expected = others;
    for (const QString& card : cards.paths)
        expected << QFileInfo(card).fileName();
    expected.sort();
    EXPECT_EQ(Listing(dest), expected);
}

// An archive another tool protected with AES in the AE-2 form (no CRC stored) restores.
TEST(CardBackup, AnAesArchiveOfAnotherToolRestores)
{
    QTemporaryDir dir;
    const QString dest = dir.filePath(QStringLiteral("Schede"));
    ASSERT_TRUE(QDir().mkdir(dest));
    // NORVELLA_TEST_DATA comes from the build and points at the test data folder.
    const QString fixture = QStringLiteral(NORVELLA_TEST_DATA "/data/ae2-7zip.zip");
    ASSERT_TRUE(QFile::exists(fixture));
    const CardBackup::RestoreOutcome outcome = CardBackup::Restore(fixture, dest, Text("segreto"), nullptr, false);
    ASSERT_TRUE(outcome) << outcome.result.detail.toStdString();
    QByteArray lavoro;
    // Rebuilds the expected card: twelve CRLF-ended lines numbered with three zero-padded digits.
    for (int i = 0; i < 12; ++i)
        lavoro += QStringLiteral("Riga %1 della scheda Lavoro, compressa da 7-Zip.\r\n").arg(i, 3, 10, QLatin1Char('0')).toLatin1();
    EXPECT_EQ(ReadBytes(dest + QStringLiteral("/Banca.tlq")), QByteArray("scheda breve 19 ch."));
    EXPECT_EQ(ReadBytes(dest + QStringLiteral("/Lavoro.tlq")), lavoro);
    // A wrong password on this archive also fails.
    EXPECT_FALSE(CardBackup::Restore(fixture, dest, Text("sbagliata"), nullptr, false));
}

// A password with an accented letter: the program writes and tries first its Windows-1252 bytes,
// then its UTF-8 form, which is what Info-ZIP's zip wrote on a UTF-8 desktop (the fixture:
// zip -P 'Archivio-è9'). A wrong password still restores nothing.
TEST(CardBackup, AnAccentedPasswordOpensArchivesOfEitherForm)
{
    // The escape is closed before the 9 because a hex escape would otherwise take the 9 as one
    // more hex digit.
    const char* password = "Archivio-\xe8" "9";   // as the password field hands it over
    Cards cards;
    const QString own = cards.dir.filePath(QStringLiteral("copia.zip"));
    ASSERT_TRUE(CardBackup::Backup({cards.paths[0]}, own, ZipLevel::Normal, Text(password)));
    // A case whose card is empty expects a failed restore and an empty folder.
    const struct {
        QString archive;
        const char* password;
        QByteArray card;   // empty: nothing restored
    } cases[] = {
        {QStringLiteral(NORVELLA_TEST_DATA "/data/zip-utf8-password.zip"), password,
         QByteArray("scheda di prova con password accentata\r\n")},
        {own, password, cards.contents[0]},
        {QStringLiteral(NORVELLA_TEST_DATA "/data/zip-utf8-password.zip"), "Archivio-e9", {}},
        {own, "Archivio-\xe9" "9", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive.toStdString() + " " + c.password);
        QTemporaryDir dest;
        const CardBackup::RestoreOutcome outcome = CardBackup::Restore(c.archive, dest.path(), Text(c.password), nullptr, false);
        EXPECT_EQ(static_cast<bool>(outcome), !c.card.isEmpty()) << outcome.result.detail.toStdString();
        EXPECT_EQ(Listing(dest.path()).size(), c.card.isEmpty() ? 0 : 1);
        if (!c.card.isEmpty()) {
            EXPECT_EQ(ReadBytes(dest.filePath(QStringLiteral("Banca.tlq"))), c.card);
        }
    }
    // The archive keeps the Windows-1252 form: Info-ZIP's unzip opens it with those bytes.
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        return;
    QTemporaryDir out;
    QProcess run;
    // Runs through the shell so that printf can pass unzip the same raw single byte as the
    // password above, which a QString argument cannot carry unchanged; $0, $1 and $2 are unzip,
    // the archive and the output folder.
    run.start(QStringLiteral("/bin/sh"),
              {QStringLiteral("-c"), QStringLiteral("\"$0\" -q -P \"$(printf 'Archivio-\\350')9\" \"$1\" -d \"$2\""), unzip, own,
               out.path()});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_EQ(ReadBytes(out.filePath(QStringLiteral("Banca.tlq"))), cards.contents[0]);
}

// A config file in a temporary program folder. The ini file is ensured before its lines are
// loaded, because loading reads that file.
struct ProgramFolder {
    QTemporaryDir dir;
    ConfigFile config{dir.path()};
    ProgramFolder()
    {
        config.EnsureIniFile();
        config.LoadListConf();
    }
    // Reads the lines back from disk, so a test sees what Save wrote and not what is held in
    // memory.
    QStringList FileLines() const { return ConfigFile::ReadLines(config.FilePath()); }
};

// Shows the defaults of a fresh file, then that Save changes only five lines at fixed indices and
// keeps the line count.
TEST(BackupSettings, LoadReadsTheKeysAndSaveWritesTheFiveLinesExactly)
{
    ProgramFolder program;
    const BackupSettings defaults = BackupSettings::Load(program.config.Reader());
    EXPECT_EQ(defaults.levelSetting, 0);
    EXPECT_TRUE(defaults.zip && defaults.protectedField && defaults.protectionAllowed && defaults.viewBackupFolder &&
                defaults.viewRestoreFolder);
    EXPECT_FALSE(defaults.deleteArchive);
    EXPECT_EQ(defaults.Extension(), QStringLiteral(".zip"));

    const QStringList before = program.FileLines();
    BackupSettings changed = defaults;
    changed.zip = false;
    changed.protectedField = false;
    changed.viewBackupFolder = false;
    changed.viewRestoreFolder = false;
    changed.deleteArchive = true;
    ASSERT_TRUE(changed.Save(program.config));
    const QStringList after = program.FileLines();
    ASSERT_EQ(after.size(), before.size());
    const std::map<int, const char*> expected = {
        {99, "NorvBackupFileExtensionZip = False"},   {100, "NorvBackupUmbrixAlgorithmActive = False"},
        {156, "NorvBackupViewArchive = False"},       {157, "NorqRestoreViewArchive = False"},
        {158, "NorvRestoreDeleteArchive = True"},
    };
    for (int n = 0; n < after.size(); ++n)
        EXPECT_EQ(after[n], expected.count(n) ? QString::fromLatin1(expected.at(n)) : before[n]) << n;
    const BackupSettings reread = BackupSettings::Load(program.config.Reader());
    // With zip off, the extension becomes .arj.
    EXPECT_EQ(reread.Extension(), QStringLiteral(".arj"));
    EXPECT_TRUE(!reread.protectedField && !reread.viewBackupFolder && !reread.viewRestoreFolder && reread.deleteArchive);
}

TEST(BackupSettings, OnlyTheExactWordTrueTicks)
{
    // Only the exact word True sets a flag: true in lower case does not. Level 7 is unknown, so it
    // falls back to Fastest and reports known as false.
    const QStringList lines{QStringLiteral("[Norvella]"), QStringLiteral("NorvBackupFileExtensionZip = true"),
                            QStringLiteral("NorvUmbrixAlgorithmControl = False"), QStringLiteral("NorvRestoreDeleteArchive = True"),
                            QStringLiteral("NorvBackupCompressionLevelAlgorithm = 7")};
    const BackupSettings s = BackupSettings::Load(IniReader(lines));
    EXPECT_FALSE(s.zip);
    EXPECT_FALSE(s.protectionAllowed);
    EXPECT_TRUE(s.deleteArchive);
    bool known = true;
    EXPECT_EQ(ZipLevelFromSetting(s.levelSetting, &known), ZipLevel::Fastest);
    EXPECT_FALSE(known);
}

// The grid widths line is set before any archive is added, so the check at the end shows the paths
// being inserted ahead of it.
TEST(RecentArchives, TheTailGrowsOnceAndLosesOnlyMissingFiles)
{
    ProgramFolder program;
    const QString a = program.dir.filePath(QStringLiteral("a.zip"));
    const QString upper = program.dir.filePath(QStringLiteral("A.zip"));
    const QString gone = program.dir.filePath(QStringLiteral("gone.zip"));
    WriteBytes(a, "zip");
    WriteBytes(upper, "zip");
    program.config.SetOwnLine(QString::fromLatin1(ConfigFile::kGridColumnWidthsKey), QStringLiteral("10,20"));
    // Lines before kBackupPathsStart must come through every change unchanged.
    const QStringList head = program.config.ListConf.mid(0, ConfigTemplate::kBackupPathsStart);

    // Adding the same path twice keeps one entry, while A.zip, which differs only in case, is a
    // separate entry.
    ASSERT_TRUE(RecentArchives::Add(program.config, a));
    ASSERT_TRUE(RecentArchives::Add(program.config, a));
    ASSERT_TRUE(RecentArchives::Add(program.config, upper));
    // A path whose file does not exist is still added.
    ASSERT_TRUE(RecentArchives::Add(program.config, gone));
    // Appends a raw entry that is not a path, to show that Tidy leaves it.
    program.config.SetBackupPaths(program.config.BackupPaths() << QStringLiteral("RECENT gone"));
    program.config.Save();
    EXPECT_EQ(program.config.BackupPaths(), QStringList({a, upper, gone, QStringLiteral("RECENT gone")}));

    ConfigFile reloaded(program.dir.path());
    reloaded.LoadListConf();
    // Tidy works from the file reloaded from disk and returns the archives that exist; the file
    // keeps the raw entry, drops gone.zip, and keeps the grid widths line after the paths.
    EXPECT_EQ(RecentArchives::Tidy(reloaded), QStringList({a, upper}));
    const QStringList lines = program.FileLines();
    EXPECT_EQ(lines.mid(0, ConfigTemplate::kBackupPathsStart), head);
    EXPECT_EQ(lines.mid(ConfigTemplate::kBackupPathsStart),
              QStringList({a, upper, QStringLiteral("RECENT gone"), QStringLiteral("NorvGridColumnWidths = 10,20")}));
}

} // namespace
