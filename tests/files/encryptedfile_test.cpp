/*
 * Tests whole-file encryption: EncryptFile writes a 32-byte check block and then the body, and
 * DecryptFile finds the cipher from that block and returns the plain bytes. The check block and
 * body must match those the card container makes from the same password, with no padding for any
 * size. Other tests cover the suffix rule for encrypted names and inputs that must leave no
 * output. They also cover replacing an existing output, and a file-size limit that plays the part
 * of a full disk.
 */
#include "files/encryptedfile.h"

#include "card/cardcontainer.h"
#include "files/filesfixture.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

namespace {

// Builds a fresh ECB Rijndael instance with 256-bit keys for each call and derives the file key
// from the password with it.
SecureBytes KeyOf(std::string_view password)
{
    TLbRijndael Lbr1{cmECB, ks256};
    return EncryptedFile::FileKey(Lbr1, FilePassword(password));
}

// The bytes a whole-buffer encryption makes of `plain` (the card body's code path, one call).
QByteArray WholeBody(int cipherNumber, ByteView keyBlock, const QByteArray& plain)
{
    // The check block is made first, as on the card path, and its value is discarded; only the
    // encrypted body is returned.
    OwnCardCiphers own;
    TDCP_blockcipher& cipher = own.View().ByNumber(cipherNumber);
    CardContainer::MakeCheckBlock(cipher, keyBlock);
    QByteArray body = plain;
    CardContainer::EncryptCardBody(cipher, std::span(reinterpret_cast<std::uint8_t*>(body.data()), body.size()));
    return body;
}

TEST(EncryptedFile, EverySizeAndCipherIsCheckBlockPlusBodyAndComesBack)
{
    const SecureBytes key = KeyOf("segreto");
    // The card's derivation of the same password with any number of rounds gives the same key.
    TLbRijndael Lbr1{cmECB, ks256};
    // 23000 / 1000 gives 23 rounds.
    const SecureBytes cardKey = CardContainer::DeriveCardKey(
        Lbr1, CardContainer::MasterPassphrase(AsBytes(std::string_view("segreto"))), 23000 / 1000);
    ASSERT_EQ(key, cardKey);
    for (int cipherNumber : {0, 1, 2}) {
        // Sizes on either side of the 16-byte block and of 8192 bytes, plus one that runs past
        // three pieces; the output must always be exactly 32 bytes longer than the input.
        for (qint64 size : std::initializer_list<qint64>{0, 1, 15, 16, 17, 8191, 8192, 8193, 20000, 3 * EncryptedFile::kPieceSize + 5}) {
            SCOPED_TRACE(testing::Message() << "cipher " << cipherNumber << " size " << size);
            FilesFolder folder;
            const QByteArray plain = FilesFolder::Pattern(size);
            const QString source = folder.Write(QStringLiteral("a.bin"), plain);
            const QString target = EncryptedFile::EncryptedName(source);
            OwnCardCiphers own;
            ASSERT_EQ(EncryptedFile::EncryptFile(own.View().ByNumber(cipherNumber), key, source, target, false, {}),
                      FileStep::Done);
            const QByteArray file = FilesFolder::Read(target);
            ASSERT_EQ(file.size(), 32 + size);

            OwnCardCiphers cardSide;
            const CardContainer::CheckBlock check = CardContainer::MakeCheckBlock(cardSide.View().ByNumber(cipherNumber), cardKey);
            EXPECT_EQ(file.left(32), QByteArray(reinterpret_cast<const char*>(check.data()), 32));
            EXPECT_EQ(file.mid(32), WholeBody(cipherNumber, key, plain));
            // The encrypted file takes the source file's permissions.
            EXPECT_EQ(QFileInfo(target).permissions(), QFileInfo(source).permissions());

            // The reader finds the cipher by itself.
            const QString back = folder.Path(QStringLiteral("b.bin"));
            OwnCardCiphers reader;
            ASSERT_EQ(EncryptedFile::DecryptFile(reader.View(), key, target, back, false, {}), FileStep::Done);
            EXPECT_EQ(FilesFolder::Read(back), plain);
        }
    }
}

// Only an exact-case .Criptato ending with a non-empty name in front of it is stripped; the part
// before it is kept whole.
TEST(EncryptedFile, OnlyNamesEndingInTheSuffixLoseIt)
{
    const struct {
        const char* path;
        const char* plain; // nullptr: not an encrypted file's name
    } cases[] = {
        {"/d/a.txt.Criptato", "/d/a.txt"},
        {"/d/b.txt.Criptato", "/d/b.txt"},
        {"/d/a.txt.hkj.Criptato", "/d/a.txt.hkj"},
        {"/d/a.txt.criptato", nullptr},
        {"/d/a.Criptato.txt", nullptr},
        {"/d/aCriptato", nullptr},
        {"/d/.Criptato", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto plain = EncryptedFile::DecryptedName(QString::fromLatin1(c.path));
        ASSERT_EQ(plain.has_value(), c.plain != nullptr);
        if (c.plain) {
            EXPECT_EQ(*plain, QString::fromLatin1(c.plain));
        }
    }
}

TEST(EncryptedFile, BadInputsWriteNothing)
{
    const SecureBytes key = KeyOf("giusta");
    FilesFolder folder;
    const QString good = folder.Write(QStringLiteral("x"), FilesFolder::Pattern(100));
    OwnCardCiphers own;
    ASSERT_EQ(EncryptedFile::EncryptFile(own.rijndael1, key, good, good + QStringLiteral(".Criptato"), false, {}),
              FileStep::Done);
    const QByteArray encrypted = FilesFolder::Read(good + QStringLiteral(".Criptato"));
    // Empty or 31-byte input is shorter than a check block and is Damaged. A wrong password or
    // random bytes fail the check and give WrongPassword.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* password;
        FileStep expected;
    } cases[] = {
        {"empty.Criptato", QByteArray(), "giusta", FileStep::Damaged},
        {"short.Criptato", encrypted.left(31), "giusta", FileStep::Damaged},
        {"wrong.Criptato", encrypted, "sbagliata", FileStep::WrongPassword},
        {"noise.Criptato", FilesFolder::Pattern(64), "giusta", FileStep::WrongPassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.Write(QString::fromLatin1(c.name), c.bytes);
        const QString out = folder.Path(QStringLiteral("out"));
        OwnCardCiphers reader;
        EXPECT_EQ(EncryptedFile::DecryptFile(reader.View(), KeyOf(c.password), path, out, false, {}), c.expected);
        // No output is ever created, and the input stays as it was.
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_EQ(FilesFolder::Read(path), c.bytes);
    }
    OwnCardCiphers reader;
    // A missing input gives CannotOpenInput.
    EXPECT_EQ(EncryptedFile::DecryptFile(reader.View(), key, folder.Path(QStringLiteral("missing")),
                                         folder.Path(QStringLiteral("out")), false, {}),
              FileStep::CannotOpenInput);
}

TEST(EncryptedFile, AnExistingOutputIsReplacedOnlyWhenAllowed)
{
    const SecureBytes key = KeyOf("pw");
    FilesFolder folder;
    const QString source = folder.Write(QStringLiteral("a"), FilesFolder::Pattern(50));
    const QString target = folder.Write(QStringLiteral("a.Criptato"), QByteArrayLiteral("keep me"));
    OwnCardCiphers own;
    // Without permission to replace it, an existing target gives OutputExists and keeps its bytes.
    EXPECT_EQ(EncryptedFile::EncryptFile(own.rijndael1, key, source, target, false, {}), FileStep::OutputExists);
    EXPECT_EQ(FilesFolder::Read(target), QByteArrayLiteral("keep me"));
    EXPECT_EQ(EncryptedFile::EncryptFile(own.rijndael1, key, source, target, true, {}), FileStep::Done);
    // With permission it is replaced by a full 32-byte check block and the 50-byte body.
    EXPECT_EQ(QFileInfo(target).size(), 32 + 50);
}

// A file-size limit makes every write past it fail as a full disk does.
struct FullDisk {
    // The limits that were in force before, put back by the destructor.
    rlimit old{};
    void (*oldHandler)(int) = nullptr;
    explicit FullDisk(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending the
        // process.
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
};

TEST(EncryptedFile, AFullDiskLeavesTheSourceAndNoPartialOutput)
{
    const SecureBytes key = KeyOf("pw");
    FilesFolder folder;
    // 600 KiB of input against a 64 KiB limit, so both directions fail partway through.
    const QByteArray plain = FilesFolder::Pattern(600 * 1024);
    const QString source = folder.Write(QStringLiteral("big"), plain);
    OwnCardCiphers own;
    ASSERT_EQ(EncryptedFile::EncryptFile(own.rijndael1, key, source, source + QStringLiteral(".Criptato"), false, {}),
              FileStep::Done);
    const QString encrypted = folder.Path(QStringLiteral("copy.Criptato"));
    // Moving the encrypted copy aside frees the usual target name for a second EncryptFile.
    ASSERT_TRUE(QFile::rename(source + QStringLiteral(".Criptato"), encrypted));
    {
        FullDisk full(64 * 1024);
        EXPECT_EQ(EncryptedFile::EncryptFile(own.twofish1, key, source, source + QStringLiteral(".Criptato"), false, {}),
                  FileStep::CannotWriteOutput);
        EXPECT_EQ(EncryptedFile::DecryptFile(own.View(), key, encrypted, folder.Path(QStringLiteral("copy")), false, {}),
                  FileStep::CannotWriteOutput);
    }
    // Only the source and the encrypted copy remain, so neither failed call left a partial or
    // temporary file.
    EXPECT_EQ(folder.Names(), QStringList({QStringLiteral("big"), QStringLiteral("copy.Criptato")}));
    EXPECT_EQ(FilesFolder::Read(source), plain);
}

} // namespace
