#include "packageinstaller.h"
#include "signatureverifier.h"
#include "testpackage.h"
#include "testprinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(SignatureVerifier, AcceptsOnlyTheReleaseKeysSignatureOfTheseBytes)
{
    const TestPackage::KeyPair key = TestPackage::NewKeyPair();
    const TestPackage::KeyPair other = TestPackage::NewKeyPair();
    const QByteArray package = TestPackage::Zip({{QStringLiteral("a.txt"), "alpha"}});
    const QByteArray signature = TestPackage::Sign(package, key);

    EXPECT_TRUE(SignatureVerifier::Verify(package, signature, key.publicKey));

    QByteArray tampered = package;
    tampered[10] = static_cast<char>(tampered[10] ^ 1);
    QString error;
    EXPECT_FALSE(SignatureVerifier::Verify(tampered, signature, key.publicKey, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(SignatureVerifier::Verify(package.left(package.size() - 1), signature, key.publicKey));
    EXPECT_FALSE(SignatureVerifier::Verify(package, signature, other.publicKey));
    EXPECT_FALSE(SignatureVerifier::Verify(package, signature.left(63), key.publicKey));
    EXPECT_FALSE(SignatureVerifier::Verify(package, QByteArray(), key.publicKey));
    EXPECT_FALSE(SignatureVerifier::Verify(package, signature, {}));
}

TEST(PackageInstaller, EntryNamesMustStayInsideTheProgramFolder)
{
    struct Case
    {
        const char* name;
        const char* path;   // nullptr: rejected
    } cases[] = {
        {"Norvella", "Norvella"},
        {"Lingue/English.pkg", "Lingue/English.pkg"},
        {"Lingue\\English.pkg", "Lingue/English.pkg"},
        {"./a//b/", "a/b"},
        {"Dizionari/", "Dizionari"},
        {"..", nullptr},
        {"../escape", nullptr},
        {"a/../../escape", nullptr},
        {"a/..", nullptr},
        {"..\\escape", nullptr},
        {"/etc/passwd", nullptr},
        {"\\abs", nullptr},
        {"C:/Windows/x", nullptr},
        {"c:x", nullptr},
        {"", nullptr},
        {"a\tb", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> path = PackageInstaller::SafeRelativePath(QString::fromUtf8(c.name));
        ASSERT_EQ(path.has_value(), c.path != nullptr);
        if (c.path) {
            EXPECT_EQ(*path, QString::fromUtf8(c.path));
        }
    }
}

TEST(PackageInstaller, RejectsLinksSpecialFilesAndDamageBeforeWriting)
{
    QTemporaryDir dir;
    PackageInstaller installer(dir.path());
    const QByteArray good = TestPackage::Zip({{QStringLiteral("a.txt"), "alpha"}});
    EXPECT_TRUE(installer.Inspect(good));

    struct Case
    {
        const char* what;
        QByteArray package;
        PackageInstaller::Failure failure;
    } cases[] = {
        {"link", TestPackage::Zip({{QStringLiteral("a.txt"), "alpha"}, {QStringLiteral("lib"), "/etc", 0120777}}),
         PackageInstaller::Failure::Unsafe},
        {"fifo", TestPackage::Zip({{QStringLiteral("pipe"), "", 010644}}), PackageInstaller::Failure::Unsafe},
        {"escape", TestPackage::Zip({{QStringLiteral("a.txt"), "alpha"}, {QStringLiteral("../escape"), "x"}}),
         PackageInstaller::Failure::Unsafe},
        {"truncated", good.left(good.size() - 10), PackageInstaller::Failure::Damaged},
        {"not a zip", QByteArray("plain text, not an archive"), PackageInstaller::Failure::Damaged},
        {"empty", QByteArray(), PackageInstaller::Failure::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(installer.Install(c.package));
        EXPECT_EQ(installer.LastFailure(), c.failure);
        EXPECT_FALSE(installer.ErrorText().isEmpty());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("../escape"))));
}

TEST(PackageInstaller, CorruptEntryDataIsCaughtInStagingAndNothingIsInstalled)
{
    QTemporaryDir dir;
    QFile old(dir.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    const QByteArray body(4000, 'q');
    QByteArray package = TestPackage::Zip({{QStringLiteral("b.txt"), "beta"}, {QStringLiteral("a.txt"), body}});
    // Flip a byte inside the stored data of a.txt (after its local header): the CRC no longer matches.
    const qsizetype at = package.indexOf("a.txt") + 40;
    package[at] = static_cast<char>(package[at] ^ 0x55);

    PackageInstaller installer(dir.path());
    EXPECT_FALSE(installer.Install(package));
    EXPECT_EQ(installer.LastFailure(), PackageInstaller::Failure::Damaged);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("a.txt")});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

} // namespace
