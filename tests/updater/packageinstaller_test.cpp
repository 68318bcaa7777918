#include "packageinstaller.h"
#include "signatureverifier.h"
#include "testpackage.h"
#include "testprinters.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// Every entry under a folder: kind, mode and content.
QMap<QString, QString> Contents(const QString& folder)
{
    QMap<QString, QString> result;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString body = info.isDir() ? QStringLiteral("dir") : QString::fromLatin1(ReadAll(info.filePath()).toHex());
        result.insert(QDir(folder).relativeFilePath(info.filePath()),
                      QStringLiteral("%1 %2").arg(body).arg(static_cast<int>(info.permissions()), 0, 16));
    }
    return result;
}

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
    TestPackage::ListInstalled(dir.path(), {QStringLiteral("a.txt")});

    const QByteArray body(4000, 'q');
    QByteArray package = TestPackage::Zip({{QStringLiteral("b.txt"), "beta"}, {QStringLiteral("a.txt"), body}});
    // Flip a byte inside the stored data of a.txt (after its local header): the CRC no longer matches.
    const qsizetype at = package.indexOf("a.txt") + 40;
    package[at] = static_cast<char>(package[at] ^ 0x55);

    PackageInstaller installer(dir.path());
    EXPECT_FALSE(installer.Install(package));
    EXPECT_EQ(installer.LastFailure(), PackageInstaller::Failure::Damaged);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("a.txt"), QString::fromLatin1(PackageInstaller::ManifestName)}));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

TEST(PackageInstaller, RefusesBombsCaseClashesAndTheUsersOwnData)
{
    QTemporaryDir dir;
    Write(dir.filePath(QStringLiteral("Lingue/English.pkg")), "the user's pack");
    Write(dir.filePath(QStringLiteral("Norvella.ini")), "[Norvella]");
    const QMap<QString, QString> before = Contents(dir.path());
    const PackageLimits limits{50, 1 << 20};

    QList<TestPackage::Entry> many;   // with the package's list: one entry more than the bound
    for (int i = 0; i < 50; ++i)
        many.append({QStringLiteral("f%1.txt").arg(i), "x"});
    using F = PackageInstaller::Failure;
    struct Case
    {
        const char* what;
        QList<TestPackage::Entry> entries;
        F failure;   // None: installs
    } cases[] = {
        {"2 MB of zeros, packed small", {{QStringLiteral("bomb.bin"), QByteArray(2 << 20, '\0')}}, F::TooLarge},
        {"many small files past the total", {{QStringLiteral("a.bin"), QByteArray(600000, 'a')}, {QStringLiteral("b.bin"), QByteArray(600000, 'b')}}, F::TooLarge},
        {"one entry too many", many, F::TooLarge},
        {"exactly the entry bound", many.mid(1), F::None},
        {"names differing by case", {{QStringLiteral("A.TXT"), "1"}, {QStringLiteral("a.txt"), "2"}}, F::Unsafe},
        {"folders differing by case", {{QStringLiteral("Bin/x"), "1"}, {QStringLiteral("bin/y"), "2"}}, F::Unsafe},
        {"a card in Schede", {{QStringLiteral("readme.txt"), "r"}, {QStringLiteral("Schede/mia.tlq"), "card"}}, F::UserData},
        {"a card elsewhere", {{QStringLiteral("esempio.TLQ"), "card"}}, F::UserData},
        {"the settings", {{QStringLiteral("norvella.ini"), "[Norvella]"}}, F::UserData},
        {"the updater's settings", {{QStringLiteral("Updater.ini"), "BaseUrl=http://x"}}, F::UserData},
        {"a pack already there", {{QStringLiteral("lingue/ENGLISH.pkg"), "replaced"}}, F::UserData},
        {"a new pack", {{QStringLiteral("Lingue/Deutsch.pkg"), "neu"}}, F::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir copy;
        ASSERT_TRUE(QDir().mkpath(copy.filePath(QStringLiteral("Lingue"))));
        ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("Lingue/English.pkg")), copy.filePath(QStringLiteral("Lingue/English.pkg"))));
        ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("Norvella.ini")), copy.filePath(QStringLiteral("Norvella.ini"))));
        const QMap<QString, QString> start = Contents(copy.path());
        PackageInstaller installer(copy.path(), limits);
        const QByteArray package = TestPackage::Zip(c.entries);
        EXPECT_EQ(installer.Inspect(package), c.failure == F::None);
        EXPECT_EQ(installer.Install(package), c.failure == F::None) << installer.ErrorText().toStdString();
        EXPECT_EQ(installer.LastFailure(), c.failure);
        if (c.failure != F::None) {
            EXPECT_EQ(Contents(copy.path()), start) << "nothing is written";
        }
    }
    EXPECT_EQ(Contents(dir.path()), before);
}

// The program folder lists what the installed program shipped: only those files are replaced,
// and only while the user has not changed them; the package's own list must match its entries.
TEST(PackageInstaller, ReplacesOnlyTheFilesTheProgramShips)
{
    using F = PackageInstaller::Failure;
    const QByteArray manifestName = PackageInstaller::ManifestName;
    auto makeFolder = [&](const QString& folder, bool wordsAdded) {
        Write(folder + QStringLiteral("/Norvella"), "old program");
        Write(folder + QStringLiteral("/readme.txt"), "old readme");
        Write(folder + QStringLiteral("/Dizionari/it.vdt"), wordsAdded ? "old words and mine" : "old words");
        Write(folder + QStringLiteral("/mykey.srd"), "the user's key file");
        QFile::setPermissions(folder + QStringLiteral("/mykey.srd"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Write(folder + QStringLiteral("/notes.txt"), "the user's notes");
        Write(folder + QLatin1Char('/') + QString::fromLatin1(manifestName),
              PackageInstaller::MakeManifest({{QStringLiteral("Norvella"), "old program"},
                                              {QStringLiteral("readme.txt"), "old readme"},
                                              {QStringLiteral("Dizionari/it.vdt"), "old words"}}));
    };
    const TestPackage::Entry program{QStringLiteral("Norvella"), "new program", 0100755};
    const TestPackage::Entry words{QStringLiteral("Dizionari/it.vdt"), "new words"};
    const QByteArray listOfProgram = PackageInstaller::MakeManifest({{program.name, program.data}});
    struct Case
    {
        const char* what;
        QByteArray package;
        bool wordsAdded;
        F failure;            // None: installs
        QStringList kept;     // files the install left as the user had them
    } cases[] = {
        {"shipped files, unchanged", TestPackage::Zip({program, words, {QStringLiteral("Lingue/Deutsch.pkg"), "neu"}}), false, F::None, {}},
        {"a dictionary with the user's words", TestPackage::Zip({program, words}), true, F::None, {words.name}},
        {"a key file", TestPackage::Zip({program, {QStringLiteral("mykey.srd"), "replaced"}}), false, F::UserData, {}},
        {"a file the program did not install", TestPackage::Zip({program, {QStringLiteral("notes.txt"), "replaced"}}), false, F::UserData, {}},
        {"a copy kept aside as damaged", TestPackage::Zip({program, {QStringLiteral("Norvella.ini.damaged"), "x"}}), false, F::UserData, {}},
        {"a folder differing by case from one there", TestPackage::Zip({program, {QStringLiteral("dizionari/en.vdt"), "x"}}), false, F::Unsafe, {}},
        {"a file differing by case from one there", TestPackage::Zip({program, {QStringLiteral("README.TXT"), "x"}}), false, F::Unsafe, {}},
        {"no list of files", TestPackage::Zip({program}, false), false, F::Damaged, {}},
        {"an entry the list leaves out", TestPackage::Zip({program, words, {QString::fromLatin1(manifestName), listOfProgram}}), false, F::Damaged, {}},
        {"the list names a missing file",
         TestPackage::Zip({program, {QString::fromLatin1(manifestName), listOfProgram + PackageInstaller::MakeManifest({{words.name, words.data}})}}),
         false, F::Damaged, {}},
        {"content other than the list says",
         TestPackage::Zip({program, {QString::fromLatin1(manifestName), PackageInstaller::MakeManifest({{program.name, "other program"}})}}),
         false, F::Damaged, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        makeFolder(dir.path(), c.wordsAdded);
        const QMap<QString, QString> before = Contents(dir.path());
        PackageInstaller installer(dir.path());
        EXPECT_EQ(installer.Install(c.package), c.failure == F::None) << installer.ErrorText().toStdString();
        EXPECT_EQ(installer.LastFailure(), c.failure);
        if (c.failure != F::None) {
            EXPECT_EQ(Contents(dir.path()), before) << "nothing is written";
            continue;
        }
        EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("Norvella"))), QByteArray("new program"));
        EXPECT_EQ(installer.KeptFiles(), c.kept);
        EXPECT_EQ(ReadAll(dir.filePath(words.name)), c.wordsAdded ? QByteArray("old words and mine") : QByteArray("new words"));
        EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("mykey.srd"))), QByteArray("the user's key file"));
        EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("mykey.srd"))).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The package's list is now the installed program's.
        const std::optional<PackageInstaller::Manifest> installed =
            PackageInstaller::ParseManifest(ReadAll(dir.filePath(QString::fromLatin1(manifestName))));
        ASSERT_TRUE(installed.has_value());
        EXPECT_TRUE(installed->contains(QStringLiteral("Norvella")));
        EXPECT_FALSE(installed->contains(QStringLiteral("readme.txt")));
    }
}

TEST(PackageInstaller, AFailureWhileMovingIntoPlaceRestoresTheFolderByteForByte)
{
    // The program folder: files the package replaces, one it adds beside, a sub-folder.
    auto makeFolder = [](const QString& folder) {
        Write(folder + QStringLiteral("/Norvella"), "old program");
        QFile::setPermissions(folder + QStringLiteral("/Norvella"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Write(folder + QStringLiteral("/readme.txt"), "old readme");
        QFile::setPermissions(folder + QStringLiteral("/readme.txt"), QFileDevice::ReadOwner);
        Write(folder + QStringLiteral("/Dizionari/it.vdt"), "old words");
        Write(folder + QStringLiteral("/Blocco"), "a file where the package has a folder");
        TestPackage::ListInstalled(folder, {QStringLiteral("Norvella"), QStringLiteral("readme.txt"), QStringLiteral("Dizionari/it.vdt")});
    };
    const QList<TestPackage::Entry> entries{
        {QStringLiteral("Norvella"), "new program", 0100755},
        {QStringLiteral("readme.txt"), "new readme"},
        {QStringLiteral("nuovo/file.txt"), "new file in a new folder"},
        {QStringLiteral("Dizionari/it.vdt"), "new words"},
        {QStringLiteral("Dizionari/en.vdt"), "new english words"},
        {QStringLiteral("Blocco/dentro.txt"), "needs Blocco to be a folder"},
    };
    const QByteArray package = TestPackage::Zip(entries);
    const QByteArray withoutBlock = TestPackage::Zip(entries.mid(0, 5));

    struct Case
    {
        const char* what;
        QByteArray package;
        QString failAt;          // the move that fails as on a full disk; empty: none
        bool readOnlyFolder;     // "Dizionari" cannot be written
    } cases[] = {
        {"a file where a folder must go", package, {}, false},
        {"the disk fills up at the fourth file", withoutBlock, QStringLiteral("Dizionari/it.vdt"), false},
        {"the disk fills up at the last file", withoutBlock, QStringLiteral("Dizionari/en.vdt"), false},
        {"a folder that cannot be written", withoutBlock, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.readOnlyFolder && ::geteuid() == 0)
            continue;   // permissions do not stop root; the full-disk rows cover the same path
        QTemporaryDir dir;
        makeFolder(dir.path());
        if (c.readOnlyFolder)
            QFile::setPermissions(dir.filePath(QStringLiteral("Dizionari")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QMap<QString, QString> before = Contents(dir.path());

        PackageInstaller installer(dir.path());
        QStringList moved;
        installer.SetBeforeMove([&](const QString& path) {
            moved << path;
            return path != c.failAt;
        });
        EXPECT_FALSE(installer.Install(c.package));
        EXPECT_EQ(installer.LastFailure(), PackageInstaller::Failure::WriteFailed) << installer.ErrorText().toStdString();
        EXPECT_GE(moved.size(), 2) << "the failure came after files were already in place";
        EXPECT_EQ(Contents(dir.path()), before);
        QFile::setPermissions(dir.filePath(QStringLiteral("Dizionari")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST(PackageInstaller, ARollbackThatCannotFinishKeepsTheOldFilesAndSaysWhere)
{
    QTemporaryDir dir;
    Write(dir.filePath(QStringLiteral("a.txt")), "old a");
    Write(dir.filePath(QStringLiteral("b.txt")), "old b");
    TestPackage::ListInstalled(dir.path(), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    PackageInstaller installer(dir.path());
    installer.SetBeforeMove([&](const QString& path) {
        if (path != QLatin1String("b.txt"))
            return true;
        // While b fails, something puts a folder where a.txt must come back.
        QFile::remove(dir.filePath(QStringLiteral("a.txt")));
        Write(dir.filePath(QStringLiteral("a.txt/blocker")), "x");
        return false;
    });
    EXPECT_FALSE(installer.Install(TestPackage::Zip({{QStringLiteral("a.txt"), "new a"}, {QStringLiteral("b.txt"), "new b"}})));
    EXPECT_EQ(installer.LastFailure(), PackageInstaller::Failure::RollbackIncomplete);
    const QString kept = installer.KeptFilesFolder();
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(installer.ErrorText().contains(kept));
    EXPECT_EQ(ReadAll(kept + QStringLiteral("/a.txt")), QByteArray("old a")) << "the old file is kept where the message says";
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("b.txt"))), QByteArray("old b"));
}

} // namespace
