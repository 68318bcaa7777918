/*
 * Checks the ZIP writer and reader end to end: archives are built with ZipWriter, either to a file
 * or to bytes, then opened with ZipReader from a path or from bytes, and read entry by entry or
 * extracted with ExtractAll into a temporary folder. The ZipFixture helpers supply inputs that a
 * regular writer would not produce, such as hand-built stored archives, zeroed AES CRCs and
 * flipped bytes, and they read the written headers directly. Each test pins one rule: round trips
 * at every level and encryption, refusal of broken or hostile archives, all-or-nothing extraction,
 * consent before a file is replaced, and size limits applied when the archive is opened.
 */
#include "files/ziparchive.h"

#include "files/zipfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace ZipFixture;

TEST(ZipArchive, EntriesComeBackAsWrittenAtEveryLevelAndEncryption)
{
    // The word is 9 bytes repeated 2000 times, giving 18000 bytes that compress well. The noise is
    // 70000 pseudo-random bytes from seed 7 and barely compresses. Every case carries both kinds,
    // so each level is checked on data it shrinks and on data it cannot.
    const QByteArray text = QByteArray("Norvella ").repeated(2000);
    const QByteArray noise = Noise(70000, 7);
    struct Case {
        ZipLevel level;
        ZipEncryption encryption;
        const char* password;
    };
    // Each level and each encryption scheme appears in at least one case. The non-ASCII password
    // goes to the writer and the reader as the raw bytes of the literal, so both sides must treat
    // it the same way.
    const Case cases[] = {
        {ZipLevel::Maximum, ZipEncryption::None, ""},         {ZipLevel::Fastest, ZipEncryption::Traditional, "segreto1"},
        {ZipLevel::Normal, ZipEncryption::Aes256, "segreto1"}, {ZipLevel::None, ZipEncryption::Traditional, "àè€"},
        {ZipLevel::None, ZipEncryption::None, ""},
    };
    for (const Case& c : cases) {
        // Combines the two enum values into one number so that a failing iteration names its case.
        // This stays unambiguous only while the encryption values stay below 10.
        SCOPED_TRACE(static_cast<int>(c.level) * 10 + static_cast<int>(c.encryption));
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("uno.tlq"));
        ASSERT_TRUE(WriteBytes(source, noise));
        ZipWriter writer(c.level);
        writer.SetPassword(AsBytes(std::string_view(c.password)), c.encryption);
        writer.AddFile(source, QStringLiteral("uno.tlq"));
        writer.AddBytes(QStringLiteral("cartella/due.txt"), AsBytes(text), QDateTime::currentDateTime());
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        ASSERT_TRUE(writer.WriteTo(archive));
        // After WriteTo, the archive must be unreadable to group and others: the masked
        // permissions must come out empty.
        EXPECT_EQ(QFile(archive).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

        ZipReader reader;
        ASSERT_TRUE(reader.Open(archive));
        // Entries come back in the order they were added: the file first, then the bytes entry.
        // The expected array below depends on that order.
        ASSERT_EQ(reader.Entries().size(), 2u);
        const std::string_view password(c.password);
        const QByteArray expected[] = {noise, text};
        for (std::size_t i = 0; i < 2; ++i) {
            const ZipEntry& entry = reader.Entries()[i];
            // The writer's password setting applies to every entry, so both entries are encrypted
            // exactly when a scheme other than None was chosen.
            EXPECT_EQ(entry.encrypted, c.encryption != ZipEncryption::None);
            SecureBytes bytes;
            // The None cases pass the empty password, and reading an unencrypted entry with it
            // must still succeed.
            ASSERT_TRUE(reader.Read(entry, AsBytes(password), bytes));
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), expected[i]);
        }
        EXPECT_EQ(reader.Entries()[1].name, QStringLiteral("cartella/due.txt"));
        if (c.encryption != ZipEncryption::None) {
            SecureBytes bytes;
            // An empty password on an encrypted entry reports NeedsPassword, which is a different
            // status from WrongPassword.
            EXPECT_EQ(reader.Read(reader.Entries()[0], {}, bytes).status, ZipStatus::NeedsPassword);
            const ZipStatus wrong = reader.Read(reader.Entries()[0], AsBytes(std::string_view("sbagliata")), bytes).status;
            // The traditional scheme checks one byte of its header: one wrong password in 256
            // passes it and fails on the data instead.
            EXPECT_TRUE(wrong == ZipStatus::WrongPassword || wrong == ZipStatus::Damaged) << int(wrong);
            // Neither failed read may leave partial plaintext behind in the buffer.
            EXPECT_TRUE(bytes.empty());
        }
    }
}

TEST(ZipArchive, TraditionalEntriesCarryTheFormatsOwnMarks)
{
    ZipWriter writer(ZipLevel::Fastest);
    writer.SetPassword(AsBytes(std::string_view("segreto1")), ZipEncryption::Traditional);
    writer.AddBytes(QStringLiteral("a.tlq"), AsBytes(Noise(1000, 1)), QDateTime::currentDateTime());
    QByteArray archive;
    // WriteToBytes builds the archive in memory, so its first local header can be parsed without a
    // file.
    ASSERT_TRUE(writer.WriteToBytes(archive));
    const LocalHeader header = FirstLocalHeader(archive);
    // Bit 0 of the general purpose flags marks an encrypted entry. Version 20 (2.0) is what the
    // ZIP format asks for with its traditional encryption.
    EXPECT_EQ(header.flags & 1, 1);
    EXPECT_EQ(header.versionNeeded, 20);
    EXPECT_EQ(header.name, QByteArray("a.tlq"));
}

TEST(ZipArchive, BrokenArchivesAreReportedNotRead)
{
    // This good archive exists only so that the truncated cases below can be cut from real bytes.
    QByteArray good;
    {
        ZipWriter writer;
        writer.AddBytes(QStringLiteral("a.tlq"), AsBytes(Noise(5000, 2)), QDateTime::currentDateTime());
        ASSERT_TRUE(writer.WriteToBytes(good));
    }
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Cutting the last 10 bytes breaks the 22-byte end-of-central-directory record. The reader
    // then cannot find the directory, even though every entry's data is still intact.
    const Case cases[] = {
        {"empty file", {}},
        {"not a zip", QByteArray("this is plain text, not an archive").repeated(10)},
        {"cut in half", good.left(good.size() / 2)},
        {"directory cut off", good.left(good.size() - 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString::fromLatin1(c.what));
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        ZipReader reader;
        const ZipResult result = reader.Open(path);
        // ZipResult converts to false on failure, and its status must name a reason. Entries stays
        // empty, so a failed Open leaves no partial listing behind.
        EXPECT_FALSE(result);
        EXPECT_NE(result.status, ZipStatus::Ok);
        EXPECT_TRUE(reader.Entries().empty());
    }
    ZipReader reader;
    // A missing path and a directory give different statuses: CannotRead for the first,
    // NotAnArchive for the second.
    EXPECT_EQ(reader.Open(dir.filePath(QStringLiteral("missing.zip"))).status, ZipStatus::CannotRead);
    EXPECT_EQ(reader.Open(dir.path()).status, ZipStatus::NotAnArchive);
}

TEST(ZipArchive, AnUnreadableSourceFailsTheArchiveAndKeepsTheOldOne)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    // The target already holds known bytes. Each failed WriteTo must leave them exactly as they
    // were.
    ASSERT_TRUE(WriteBytes(archive, "old archive"));
    const QString unreadable = dir.filePath(QStringLiteral("chiusa.tlq"));
    ASSERT_TRUE(WriteBytes(unreadable, "card"));
    // Mode 0 takes away every permission, so a non-root user cannot open the card for reading.
    ASSERT_EQ(::chmod(QFile::encodeName(unreadable).constData(), 0), 0);
    // Three ways a source can fail: it does not exist, it is a directory, or it cannot be read.
    const QString sources[] = {dir.filePath(QStringLiteral("missing.tlq")), dir.path(), unreadable};
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        if (source == unreadable && ::geteuid() == 0)
            continue;   // root reads anything
        ZipWriter writer;
        // A good entry goes in before the failing file, so the check also shows that nothing
        // half-written replaces the old archive.
        writer.AddBytes(QStringLiteral("fine.tlq"), AsBytes(std::string_view("fine")), QDateTime::currentDateTime());
        writer.AddFile(source, QStringLiteral("x.tlq"));
        // The source's failure shows up as CannotRead at WriteTo.
        EXPECT_EQ(writer.WriteTo(archive).status, ZipStatus::CannotRead);
        EXPECT_EQ(ReadBytes(archive), QByteArray("old archive"));
    }
}

TEST(ZipArchive, SafeRelativePathRefusesEveryWayOut)
{
    // Each pair maps an entry name to its safe relative path, where an empty string means refused.
    // Backslashes count as separators, while "./" and doubled slashes collapse. A name is refused
    // if it climbs above the root, is absolute, is a UNC path, carries a drive letter (even the
    // relative "c:a" form), or is ".", ".." or empty. Two dots inside a name are kept.
    const std::pair<const char*, const char*> cases[] = {
        {"a.tlq", "a.tlq"},           {"sub/a.tlq", "sub/a.tlq"},     {"sub\\a.tlq", "sub/a.tlq"},
        {"./a.tlq", "a.tlq"},         {"sub//a.tlq", "sub/a.tlq"},    {"sub/", "sub"},
        {"../a.tlq", ""},             {"sub/../../a.tlq", ""},        {"..\\a.tlq", ""},
        {"/etc/a.tlq", ""},           {"\\\\server\\a.tlq", ""},      {"C:/a.tlq", ""},
        {"c:a.tlq", ""},              {"..", ""},                     {".", ""},
        {"", ""},                     {"a..b.tlq", "a..b.tlq"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ZipReader::SafeRelativePath(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
}

TEST(ZipArchive, ExtractionRefusesHostileArchivesAndWritesNothing)
{
    struct Case {
        const char* what;
        std::vector<RawEntry> entries;
    };
    // Several hostile entries follow a harmless "a.tlq", so each case also shows that the harmless
    // one is not written before the refusal.
    const Case cases[] = {
        {"dot-dot", {{"a.tlq", "fine"}, {"../x.tlq", "out"}}},
        {"deep dot-dot", {{"sub/../../x.tlq", "out"}}},
        {"backslash dot-dot", {{"..\\x.tlq", "out"}}},
        {"absolute", {{"a.tlq", "fine"}, {"/tmp/norvella-zip-test-x.tlq", "out"}}},
        {"symbolic link", {{"a.tlq", "fine"}, {"link", "/etc/passwd", RawKind::Link}}},
        {"device", {{"dev", "", RawKind::Device}}},
        {"twice", {{"a.tlq", "one"}, {"a.tlq", "two"}}},
        {"file and folder", {{"a", "file"}, {"a/b.tlq", "inside"}}},
        {"bad crc", {{"a.tlq", "fine"}, {"sub/b.tlq", "damaged", RawKind::BadCrc}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir outer;
        const QString dest = outer.filePath(QStringLiteral("dest"));
        ASSERT_TRUE(QDir().mkdir(dest));
        // Some cases carry an "a.tlq" of their own. The existing file keeping its bytes proves
        // that no entry was written.
        const QString existing = dest + QStringLiteral("/a.tlq");
        ASSERT_TRUE(WriteBytes(existing, "existing card"));
        const QByteArray archive = RawArchive(c.entries);
        ZipReader reader;
        bool asked = false;
        // Some archives are refused by OpenBytes already. For the rest, ExtractAll must refuse.
        const ZipResult opened = reader.OpenBytes(archive);   // some are refused already here
        // The callback agrees to any replacement but records that it was asked. Since asked must
        // stay false, the refusal has to come before any consent question.
        const ZipResult result = opened ? reader.ExtractAll(dest, {}, [&](const QString&) { return asked = true; }) : opened;
        EXPECT_FALSE(result);
        EXPECT_FALSE(asked);
        // Only dest and its old file may exist afterwards. No subfolder may be left behind either,
        // such as the one the "bad crc" case would need.
        EXPECT_EQ(Listing(outer.path()), QStringList({QStringLiteral("dest"), QStringLiteral("dest/a.tlq")}));
        EXPECT_EQ(ReadBytes(existing), QByteArray("existing card"));
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/norvella-zip-test-x.tlq")));
    }
}

TEST(ZipArchive, ExtractionNeverWritesThroughLinksAlreadyInTheFolder)
{
    QTemporaryDir outer;
    const QString dest = outer.filePath(QStringLiteral("dest"));
    const QString elsewhere = outer.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkdir(dest) && QDir().mkdir(elsewhere));
    ASSERT_TRUE(WriteBytes(elsewhere + QStringLiteral("/a.tlq"), "outside"));
    // dest/sub links to the folder elsewhere and dest/a.tlq links to the file in it, so writing
    // either entry through the link would land outside dest.
    ASSERT_TRUE(QFile::link(elsewhere, dest + QStringLiteral("/sub")));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/a.tlq"), dest + QStringLiteral("/a.tlq")));
    const std::vector<std::vector<RawEntry>> archives = {{{"a.tlq", "new"}}, {{"sub/a.tlq", "new"}}};
    for (const auto& entries : archives) {
        ZipReader reader;
        ASSERT_TRUE(reader.OpenBytes(RawArchive(entries)));
        // The callback consents to every replacement, so only the check on links can stop the
        // write, and it must report UnsafeEntry.
        EXPECT_EQ(reader.ExtractAll(dest, {}, [](const QString&) { return true; }).status, ZipStatus::UnsafeEntry);
        EXPECT_EQ(ReadBytes(elsewhere + QStringLiteral("/a.tlq")), QByteArray("outside"));
    }
}

TEST(ZipArchive, ExistingFilesAreReplacedOnlyWithConsent)
{
    // The same archive is extracted twice: once with consent refused, once with consent granted.
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        QTemporaryDir dest;
        const QString existing = dest.filePath(QStringLiteral("a.tlq"));
        ASSERT_TRUE(WriteBytes(existing, "old"));
        ZipWriter writer;
        writer.SetPassword(AsBytes(std::string_view("segreto1")), ZipEncryption::Traditional);
        writer.AddBytes(QStringLiteral("a.tlq"), AsBytes(std::string_view("new a")), QDateTime::currentDateTime());
        writer.AddBytes(QStringLiteral("sub/b.tlq"), AsBytes(std::string_view("new b")), QDateTime::currentDateTime());
        QByteArray archive;
        ASSERT_TRUE(writer.WriteToBytes(archive));
        ZipReader reader;
        ASSERT_TRUE(reader.OpenBytes(archive));
        QStringList asked;
        ZipExtractReport report;
        ASSERT_TRUE(reader.ExtractAll(dest.path(), AsBytes(std::string_view("segreto1")),
                                      [&](const QString& target) {
                                          asked << target;
                                          return agree;
                                      },
                                      &report));
        // Only the existing file is asked about, by its full path. The new sub/b.tlq is written
        // without a question.
        EXPECT_EQ(asked, QStringList{existing});
        EXPECT_EQ(ReadBytes(existing), agree ? QByteArray("new a") : QByteArray("old"));
        EXPECT_EQ(ReadBytes(dest.filePath(QStringLiteral("sub/b.tlq"))), QByteArray("new b"));
        // report.kept names the files left in place because consent was refused.
        EXPECT_EQ(report.kept, agree ? QStringList() : QStringList{existing});
        EXPECT_EQ(Listing(dest.path()), QStringList({QStringLiteral("a.tlq"), QStringLiteral("sub"), QStringLiteral("sub/b.tlq")}));
    }
}

TEST(ZipArchive, AWrongPasswordExtractsNothing)
{
    QTemporaryDir dest;
    ASSERT_TRUE(WriteBytes(dest.filePath(QStringLiteral("a.tlq")), "old"));
    // b.tlq comes first in the archive. A wrong password must therefore stop extraction before
    // even the entry that clashes with nothing is written.
    for (const ZipEncryption encryption : {ZipEncryption::Traditional, ZipEncryption::Aes256}) {
        ZipWriter writer;
        writer.SetPassword(AsBytes(std::string_view("giusta")), encryption);
        writer.AddBytes(QStringLiteral("b.tlq"), AsBytes(Noise(3000, 3)), QDateTime::currentDateTime());
        writer.AddBytes(QStringLiteral("a.tlq"), AsBytes(Noise(3000, 4)), QDateTime::currentDateTime());
        QByteArray archive;
        ASSERT_TRUE(writer.WriteToBytes(archive));
        ZipReader reader;
        ASSERT_TRUE(reader.OpenBytes(archive));
        // Both the empty and the wrong password must fail.
        for (const char* password : {"", "sbagliata"})
            EXPECT_FALSE(reader.ExtractAll(dest.path(), AsBytes(std::string_view(password)), [](const QString&) { return true; }));
        // Only the old a.tlq remains, with its old bytes.
        EXPECT_EQ(Listing(dest.path()), QStringList{QStringLiteral("a.tlq")});
        EXPECT_EQ(ReadBytes(dest.filePath(QStringLiteral("a.tlq"))), QByteArray("old"));
    }
}

TEST(ZipArchive, ReaderLimitsStopBombsBeforeTheyAreInflated)
{
    ZipWriter writer(ZipLevel::Maximum);
    // 8 MiB of zeros at Maximum compress to under 100000 bytes, as asserted below. The result is a
    // small archive that expands far.
    writer.AddBytes(QStringLiteral("zeros.tlq"), AsBytes(QByteArray(8 << 20, '\0')), QDateTime::currentDateTime());
    writer.AddBytes(QStringLiteral("small.tlq"), AsBytes(std::string_view("small")), QDateTime::currentDateTime());
    QByteArray archive;
    ASSERT_TRUE(writer.WriteToBytes(archive));
    ASSERT_LT(archive.size(), 100000);
    struct Case {
        ZipLimits limits;
        ZipStatus expected;
    };
    // The fourth case allows the archive's two entries and its 8 MiB. Each of the first three
    // lowers one field of that case (1 instead of 10, or 1 MiB or 4 MiB instead of 1 GiB), and
    // each must end in TooLarge at OpenBytes.
    const Case cases[] = {
        {{1, 1 << 30, 1 << 30}, ZipStatus::TooLarge},
        {{10, 1 << 20, 1 << 30}, ZipStatus::TooLarge},
        {{10, 1 << 30, 4 << 20}, ZipStatus::TooLarge},
        {{10, 1 << 30, 1 << 30}, ZipStatus::Ok},
    };
    for (const Case& c : cases) {
        ZipReader reader(c.limits);
        EXPECT_EQ(reader.OpenBytes(archive).status, c.expected);
    }
}

// AES entries of the AE-2 form store no CRC (0 in both headers); their authentication code
// checks them. libzip compares the missing CRC from 20 bytes on: the reader still takes them,
// and refuses them when the code does not match.
TEST(ZipArchive, AesEntriesWithoutACrcAreCheckedByTheirCode)
{
    // The lengths are 5, 19, 20, 4500 and 3000 bytes, around the 20-byte point named above, plus
    // one compressible entry and one that does not compress.
    const QByteArray contents[] = {QByteArray("corta"), QByteArray("diciannove caratter"), QByteArray("venti caratteri: 20!"),
                                   QByteArray("Norvella ").repeated(500), Noise(3000, 5)};
    ZipWriter writer(ZipLevel::Normal);
    writer.SetPassword(AsBytes(std::string_view("segreto1")), ZipEncryption::Aes256);
    for (int i = 0; i < 5; ++i)
        writer.AddBytes(QStringLiteral("e%1.tlq").arg(i), AsBytes(contents[i]), QDateTime::currentDateTime());
    QByteArray written;
    ASSERT_TRUE(writer.WriteToBytes(written));

    // Both copies start from the same written archive. ae2 takes the AE-2 form and ae1 the AE-1
    // form, each with CRC 0.
    QByteArray ae2 = written;
    ZeroAesCrcs(ae2, 2);
    QByteArray ae1 = written;
    ZeroAesCrcs(ae1, 1);
    QByteArray tampered = ae2;   // one byte of the last entry's encrypted data (after its salt and verifier)
    // The local header offset of the last entry, read at offset 42 of its central directory
    // header.
    const qsizetype last = qsizetype(Get32(tampered, tampered.lastIndexOf(QByteArray("PK\x01\x02", 4)) + 42));
    // Data starts at 30 + name length + extra length. For "e4.tlq" (6 bytes) the changed byte sits
    // at last + 36 + extra + 58, which is 16 salt bytes, 2 verifier bytes and 40 bytes into the
    // ciphertext. XOR 1 flips one bit.
    tampered[last + 30 + Get16(tampered, last + 26) + Get16(tampered, last + 28) + 16 + 2 + 40] ^= 1;
    struct Case {
        const char* what;
        // The archive is held by reference, so the tampered case can be told apart below by
        // address.
        const QByteArray& archive;
        const char* password;
        bool noCrc;   // AE-2: the CRC is not stored, the code checks the entry
    };
    const Case cases[] = {
        {"AE-2", ae2, "segreto1", true},
        {"AE-1 with a wrong CRC", ae1, "segreto1", false},
        {"AE-2 with a byte changed", tampered, "segreto1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipReader reader;
        ASSERT_TRUE(reader.OpenBytes(c.archive));
        ASSERT_EQ(reader.Entries().size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const ZipEntry& entry = reader.Entries()[i];
            // After zeroing, every entry of all three archives reports CRC 0.
            EXPECT_EQ(entry.crc, 0u);
            SecureBytes bytes;
            const ZipResult result = reader.Read(entry, AsBytes(std::string_view(c.password)), bytes);
            // Only the last entry of the tampered archive changed. In AE-1, every entry fails, the
            // short ones included, because its zero CRC does not match.
            const bool changed = &c.archive == &tampered && i == 4;
            const bool readable = c.noCrc && !changed;
            EXPECT_EQ(result.status, readable ? ZipStatus::Ok : ZipStatus::Damaged) << result.detail.toStdString();
            if (readable) {
                EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), contents[i]);
            }
        }
    }
    // From a file too, all or nothing; a wrong password writes nothing.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ae2.zip"));
    ASSERT_TRUE(WriteBytes(path, ae2));
    const QString dest = dir.filePath(QStringLiteral("fuori"));
    ASSERT_TRUE(QDir().mkdir(dest));
    ZipReader reader;
    ASSERT_TRUE(reader.Open(path));
    // With no consent callback and a wrong password, extraction fails and the empty folder stays
    // empty.
    EXPECT_FALSE(reader.ExtractAll(dest, AsBytes(std::string_view("sbagliata")), nullptr));
    EXPECT_TRUE(Listing(dest).isEmpty());
    // The folder is still empty, so the right password writes all five entries without any
    // question.
    ASSERT_TRUE(reader.ExtractAll(dest, AsBytes(std::string_view("segreto1")), nullptr));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ReadBytes(dest + QStringLiteral("/e%1.tlq").arg(i)), contents[i]);
}

// The rules choose the entries and bound what they may write together.
TEST(ZipArchive, ExtractionRulesSkipEntriesAndBoundTheirSize)
{
    // Three stored entries of 1000, 5000 and 1000 bytes.
    const QByteArray archive = RawArchive({{"a.tlq", Noise(1000, 1)}, {"b.txt", Noise(5000, 2)}, {"c.tlq", Noise(1000, 3)}});
    ZipReader reader;
    ASSERT_TRUE(reader.OpenBytes(archive));
    ZipExtractRules rules;
    // Only the .tlq names are taken: a and c, 2000 bytes together.
    rules.take = [](const ZipEntry&, const QString& relative) { return relative.endsWith(QLatin1String(".tlq")); };
    // 1999 is one byte under the 2000 that are taken. The skipped b.txt with its 5000 bytes does
    // not count, and the refusal writes nothing.
    rules.maxTakenBytes = 1999;
    QTemporaryDir dest;
    EXPECT_EQ(reader.ExtractAll(dest.path(), {}, nullptr, nullptr, rules).status, ZipStatus::TooLarge);
    EXPECT_TRUE(Listing(dest.path()).isEmpty());
    rules.maxTakenBytes = 2000;
    ZipExtractReport report;
    ASSERT_TRUE(reader.ExtractAll(dest.path(), {}, nullptr, &report, rules));
    EXPECT_EQ(Listing(dest.path()), QStringList({QStringLiteral("a.tlq"), QStringLiteral("c.tlq")}));
    // Entries left out by take are named in report.skipped.
    EXPECT_EQ(report.skipped, QStringList{QStringLiteral("b.txt")});
}

} // namespace
