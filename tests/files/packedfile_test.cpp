/*
 * Tests encryption with packing: packed items go through a ZipFilePacker into an archive that is
 * encrypted as name.hkj.Criptato, and decryption unpacks the archive back to the original name.
 * Hostile archives are built with ZipFixture and encrypted directly with EncryptedFile, and the
 * run must refuse them without writing anything. A last test checks that an unpacked file only
 * replaces an existing one when replace is set.
 */
#include "files/filerun.h"
#include "files/zipfilepacker.h"

#include "files/filesfixture.h"
#include "files/zipfixture.h"

#include <gtest/gtest.h>

namespace {

ZipFilePacker Packer()
{
    return ZipFilePacker(AsBytes(std::string_view("segreto dei file")));
}

// A single packed item at row 0 under the password "chiave", with the rest of the request left at
// its defaults.
FileRun::Request Packed(const QString& path, FileRun::Kind kind)
{
    FileRun::Request r;
    r.kind = kind;
    r.items << FileRun::Item{0, path, true};
    r.password = FilePassword("chiave");
    return r;
}

TEST(PackedFile, ASmallFileIsPackedThenEncryptedAndComesBackUnderItsName)
{
    FilesFolder folder;
    const QByteArray text = QByteArray("una riga di testo\n").repeated(500);
    const QString a = folder.Write(QStringLiteral("a.txt"), text);
    ZipFilePacker packer = Packer();
    // Every level setting, 0 included, must pack and come back intact. Each pass decrypts back to
    // a.txt, so the next level starts from the same file.
    for (int level : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(level);
        FileRun::Request enc = Packed(a, FileRun::Kind::Encrypt);
        enc.levelSetting = level;
        ASSERT_EQ(FileRun::Run(enc, &packer, {}, nullptr).stop, FileStep::Done);
        // Only the encrypted archive remains: no ".hkj", no copy, no temporary file.
        EXPECT_EQ(folder.Names(), QStringList({"a.txt.hkj.Criptato"}));
        ASSERT_EQ(FileRun::Run(Packed(a + QStringLiteral(".hkj.Criptato"), FileRun::Kind::Decrypt), &packer, {}, nullptr)
                      .stop,
                  FileStep::Done);
        EXPECT_EQ(folder.Names(), QStringList({"a.txt"}));
        EXPECT_EQ(FilesFolder::Read(a), text);
    }
}

TEST(PackedFile, AHostileArchiveIsRefusedAndWritesNothing)
{
    using ZipFixture::RawArchive;
    using ZipFixture::RawKind;
    const struct {
        const char* what;
        QByteArray archive;
    } cases[] = {
        {"parent folder", RawArchive({{"../x", "evil"}})},
        {"absolute path", RawArchive({{"/tmp/x", "evil"}})},
        {"sub-folder", RawArchive({{"sub/x", "evil"}})},
        {"two entries", RawArchive({{"a.txt", "one"}, {"b.txt", "two"}})},
        {"symbolic link", RawArchive({{"a.txt", "/etc/passwd", RawKind::Link}})},
        {"not an archive", QByteArray("not a zip at all")},
    };
    ZipFilePacker packer = Packer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FilesFolder folder;
        const QString encrypted = folder.Path(QStringLiteral("a.txt.hkj.Criptato"));
        // The archive bytes are encrypted straight to the output name without the packer, so the
        // run meets exactly these bytes.
        const SecureBytes archive(AsBytes(c.archive).begin(), AsBytes(c.archive).end());
        TLbRijndael Lbr1{cmECB, ks256};
        OwnCardCiphers own;
        // The key comes from the same password that Packed uses, so decryption itself goes through
        // and the failure can only come from unpacking.
        ASSERT_EQ(EncryptedFile::EncryptBytes(own.rijndael1, EncryptedFile::FileKey(Lbr1, FilePassword("chiave")), archive,
                                              encrypted, false, {}),
                  FileStep::Done);
        const FileRun::Outcome out =
            FileRun::Run(Packed(encrypted, FileRun::Kind::Decrypt), &packer, {}, nullptr);
        EXPECT_EQ(out.stop, FileStep::CannotUnpack);
        EXPECT_EQ(FileRun::MessageFor(FileRun::Kind::Decrypt, out), Messages::Id::CannotDecompress);
        // Nothing was written beside the encrypted file, not even part of an entry.
        EXPECT_EQ(folder.Names(), QStringList({"a.txt.hkj.Criptato"}));
    }
}

TEST(PackedFile, AnUnpackedFileReplacesAnotherOnlyWhenAllowed)
{
    FilesFolder folder;
    const QString a = folder.Write(QStringLiteral("a.txt"), "packed");
    ZipFilePacker packer = Packer();
    ASSERT_EQ(FileRun::Run(Packed(a, FileRun::Kind::Encrypt), &packer, {}, nullptr).stop, FileStep::Done);
    // A newer a.txt now stands where unpacking would write.
    folder.Write(QStringLiteral("a.txt"), "newer");
    FileRun::Request dec = Packed(a + QStringLiteral(".hkj.Criptato"), FileRun::Kind::Decrypt);
    EXPECT_EQ(FileRun::ExistingOutputs(FileRun::Kind::Decrypt, dec.items), QStringList({a}));
    // Without replace, the run stops with OutputExists and a.txt keeps its newer contents.
    EXPECT_EQ(FileRun::Run(dec, &packer, {}, nullptr).stop, FileStep::OutputExists);
    EXPECT_EQ(FilesFolder::Read(a), QByteArrayLiteral("newer"));
    dec.replace = true;
    EXPECT_EQ(FileRun::Run(dec, &packer, {}, nullptr).stop, FileStep::Done);
    EXPECT_EQ(FilesFolder::Read(a), QByteArrayLiteral("packed"));
}

} // namespace
