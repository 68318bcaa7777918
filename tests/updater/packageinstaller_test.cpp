/*
 * Checks the updater's package handling: signature checks, entry-name normalisation, refusal of
 * links, damage, oversized, case-clashing or user-owned content, replacement limited to files the
 * installed list names, rollback after a failed move, release ordering and file-system name
 * limits. Most cases build a zip with TestPackage, point a PackageInstaller at a temporary program
 * folder that holds a list of installed files, then call Inspect and/or Install. After a refusal,
 * each test compares a Contents snapshot of every entry's kind, mode and bytes with one taken
 * before, so "nothing is written" is checked byte for byte. LastFailure, RefusalCause,
 * ProblemFile, KeptFiles and ErrorText are read afterwards to see why and where the install
 * stopped.
 */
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

#include <cstring>
#include <unistd.h>

namespace {

// Returns the marker "<missing>" instead of empty bytes when the file cannot be opened, so an
// absent file never equals expected content and shows plainly in a failure message.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates any missing parent folders first, so callers can write nested paths such as
// Dizionari/it.vdt into a fresh folder. ASSERT_TRUE inside this void helper returns only from the
// helper, not from the calling test.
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
    // Hidden and System are included so dot-files and special entries left behind by a failed
    // install also appear in the snapshot; Subdirectories walks the whole tree.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Folders get the word dir and files get their bytes in hex, so two snapshots differ if
        // any single byte changes.
        const QString body = info.isDir() ? QStringLiteral("dir") : QString::fromLatin1(ReadAll(info.filePath()).toHex());
        // Keys are relative to the folder, so snapshots of two different temporary folders can be
        // compared. The value ends with the permission bits in hex: a file holding "ab" with read
        // and write for owner and user (0x4000|0x2000|0x400|0x200) reads "6162 6600".
        result.insert(QDir(folder).relativeFilePath(info.filePath()),
                      QStringLiteral("%1 %2").arg(body).arg(static_cast<int>(info.permissions()), 0, 16));
    }
    return result;
}

TEST(SignatureVerifier, AcceptsOnlyTheReleaseKeysSignatureOfTheseBytes)
{
    const TestPackage::KeyPair key = TestPackage::NewKeyPair();
    // A second key pair supplies a valid key that did not sign this package.
    const TestPackage::KeyPair other = TestPackage::NewKeyPair();
    const QByteArray package = TestPackage::Zip({{QStringLiteral("a.txt"), "alpha"}});
    const QByteArray signature = TestPackage::Sign(package, key);

    // Only the exact bytes, the full signature and the signing key's public half are accepted.
    EXPECT_TRUE(SignatureVerifier::Verify(package, signature, key.publicKey));

    QByteArray tampered = package;
    // Flipping the low bit of one byte keeps the length but changes the content.
    tampered[10] = static_cast<char>(tampered[10] ^ 1);
    QString error;
    // The overload with an error output must also fill in a reason when it refuses.
    EXPECT_FALSE(SignatureVerifier::Verify(tampered, signature, key.publicKey, &error));
    EXPECT_FALSE(error.isEmpty());
    // Dropping the last byte shows the signature covers the exact length, not just a prefix.
    EXPECT_FALSE(SignatureVerifier::Verify(package.left(package.size() - 1), signature, key.publicKey));
    EXPECT_FALSE(SignatureVerifier::Verify(package, signature, other.publicKey));
    // One byte cut from the signature must be enough to refuse it.
    EXPECT_FALSE(SignatureVerifier::Verify(package, signature.left(63), key.publicKey));
    EXPECT_FALSE(SignatureVerifier::Verify(package, QByteArray(), key.publicKey));
    // An empty signature and an empty public key are both refused.
    EXPECT_FALSE(SignatureVerifier::Verify(package, signature, {}));
}

TEST(PackageInstaller, EntryNamesMustStayInsideTheProgramFolder)
{
    // Each row pairs a raw entry name with the normalised path SafeRelativePath must return.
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
    // The rows show the normalisation: backslashes become slashes, and "." parts, doubled slashes
    // and a trailing slash vanish. Any "..", even one that stays inside ("a/.."), and any absolute
    // or drive-letter path, empty name or tab are refused.
    for (const Case& c : cases) {
        // SCOPED_TRACE labels every failure with the entry name being tried.
        SCOPED_TRACE(c.name);
        const std::optional<QString> path = PackageInstaller::SafeRelativePath(QString::fromUtf8(c.name));
        // ASSERT ends the test before *path is read when a value the table expected is missing.
        ASSERT_EQ(path.has_value(), c.path != nullptr);
        if (c.path) {
            EXPECT_EQ(*path, QString::fromUtf8(c.path));
        }
    }
}

TEST(PackageInstaller, RejectsLinksSpecialFilesAndDamageBeforeWriting)
{
    QTemporaryDir dir;
    // An empty installed list gives the installer a program folder to work against; afterwards the
    // folder holds only that list file, which the loop checks after every refusal.
    TestPackage::ListInstalled(dir.path(), {});
    PackageInstaller installer(dir.path());
    const QByteArray good = TestPackage::Zip({{QStringLiteral("a.txt"), "alpha"}});
    // A plain package passes Inspect here, so each refusal below comes from that row's content and
    // not from the folder.
    EXPECT_TRUE(installer.Inspect(good)) << installer.ErrorText().toStdString();

    // 0120777 and 010644 are Unix mode words stored in the zip entry, a symbolic link to /etc and
    // a FIFO. The damaged rows cover a zip cut 10 bytes short, plain text and no bytes at all.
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
        // Install is called without a prior Inspect, so it must run the same checks by itself.
        EXPECT_FALSE(installer.Install(c.package));
        EXPECT_EQ(installer.LastFailure(), c.failure);
        EXPECT_FALSE(installer.ErrorText().isEmpty());
        // Only the list file may remain: nothing staged or extracted is left behind after any
        // refusal.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QString::fromLatin1(PackageInstaller::ManifestName)});
    }
    // The escaping entry would have landed beside the temporary folder; it must not exist there.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("../escape"))));
}

TEST(PackageInstaller, CorruptEntryDataIsCaughtInStagingAndNothingIsInstalled)
{
    QTemporaryDir dir;
    QFile old(dir.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // a.txt already holds "old" and is listed, so it is a file the install is allowed to replace.
    TestPackage::ListInstalled(dir.path(), {QStringLiteral("a.txt")});

    const QByteArray body(4000, 'q');
    // a.txt comes after b.txt, so a good entry precedes the damaged one, and the check below shows
    // even that good entry is not installed. The first "a.txt" in the bytes is therefore in
    // a.txt's own local header.
    QByteArray package = TestPackage::Zip({{QStringLiteral("b.txt"), "beta"}, {QStringLiteral("a.txt"), body}});
    // Flip a byte inside the stored data of a.txt (after its local header): the CRC no longer matches.
    const qsizetype at = package.indexOf("a.txt") + 40;
    package[at] = static_cast<char>(package[at] ^ 0x55);

    PackageInstaller installer(dir.path());
    EXPECT_FALSE(installer.Install(package));
    EXPECT_EQ(installer.LastFailure(), PackageInstaller::Failure::Damaged);
    // Only the old a.txt and the list remain: no b.txt and no leftover staging folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("a.txt"), QString::fromLatin1(PackageInstaller::ManifestName)}));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // old was closed after writing and is reopened here to prove the listed file kept its bytes.
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

TEST(PackageInstaller, RefusesBombsCaseClashesAndTheUsersOwnData)
{
    QTemporaryDir dir;
    // The user's own language pack and settings sit in the shared folder; rows that would
    // overwrite copies of them must be refused.
    Write(dir.filePath(QStringLiteral("Lingue/English.pkg")), "the user's pack");
    Write(dir.filePath(QStringLiteral("Norvella.ini")), "[Norvella]");
    // Compared at the end to prove the per-row copies never touched this folder.
    const QMap<QString, QString> before = Contents(dir.path());
    // A bound of 50 entries and 1 << 20 = 1048576 bytes in total, small enough for test data to
    // cross.
    const PackageLimits limits{50, 1 << 20};

    QList<TestPackage::Entry> many;   // with the package's list: one entry more than the bound
    for (int i = 0; i < 50; ++i)
        many.append({QStringLiteral("f%1.txt").arg(i), "x"});
    using F = PackageInstaller::Failure;
    // The bomb row is 2 << 20 = 2097152 zero bytes, twice the total even though it packs small.
    // The two 600000-byte files add up to 1200000, past 1048576, though each fits alone. Case rows
    // refuse names or folders equal when case is ignored. The UserData rows cover cards (.tlq in
    // any case and folder), both settings files, and an existing pack named in other case.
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
        // Each row works on a fresh copy holding the pack and the settings but listing no files,
        // so an installing row cannot change the next one.
        QTemporaryDir copy;
        ASSERT_TRUE(QDir().mkpath(copy.filePath(QStringLiteral("Lingue"))));
        ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("Lingue/English.pkg")), copy.filePath(QStringLiteral("Lingue/English.pkg"))));
        ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("Norvella.ini")), copy.filePath(QStringLiteral("Norvella.ini"))));
        TestPackage::ListInstalled(copy.path(), {});
        const QMap<QString, QString> start = Contents(copy.path());
        PackageInstaller installer(copy.path(), limits);
        const QByteArray package = TestPackage::Zip(c.entries);
        // Inspect and Install must agree on every row.
        EXPECT_EQ(installer.Inspect(package), c.failure == F::None);
        EXPECT_EQ(installer.Install(package), c.failure == F::None) << installer.ErrorText().toStdString();
        EXPECT_EQ(installer.LastFailure(), c.failure);
        if (c.failure != F::None) {
            EXPECT_EQ(Contents(copy.path()), start) << "nothing is written";
        }
    }
    // The shared folder was only ever copied from, so it is unchanged.
    EXPECT_EQ(Contents(dir.path()), before);
}

// The program folder lists what the installed program shipped: only those files are replaced,
// and only while the user has not changed them; the package's own list must match its entries.
TEST(PackageInstaller, ReplacesOnlyTheFilesTheProgramShips)
{
    using F = PackageInstaller::Failure;
    const QByteArray manifestName = PackageInstaller::ManifestName;
    // The list names three files with the content they shipped with. wordsAdded makes the
    // dictionary differ from its listed content, as if the user had added words. mykey.srd and
    // notes.txt are unlisted, so they are the user's.
    auto makeFolder = [&](const QString& folder, bool wordsAdded) {
        Write(folder + QStringLiteral("/Norvella"), "old program");
        Write(folder + QStringLiteral("/readme.txt"), "old readme");
        Write(folder + QStringLiteral("/Dizionari/it.vdt"), wordsAdded ? "old words and mine" : "old words");
        Write(folder + QStringLiteral("/mykey.srd"), "the user's key file");
        // Owner-only permissions let the test check that the install leaves the key file's mode as
        // well as its bytes.
        QFile::setPermissions(folder + QStringLiteral("/mykey.srd"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Write(folder + QStringLiteral("/notes.txt"), "the user's notes");
        Write(folder + QLatin1Char('/') + QString::fromLatin1(manifestName),
              PackageInstaller::MakeManifest({{QStringLiteral("Norvella"), "old program"},
                                              {QStringLiteral("readme.txt"), "old readme"},
                                              {QStringLiteral("Dizionari/it.vdt"), "old words"}}));
    };
    // 0100755 is the mode word of a regular executable file in the zip entry.
    const TestPackage::Entry program{QStringLiteral("Norvella"), "new program", 0100755};
    const TestPackage::Entry words{QStringLiteral("Dizionari/it.vdt"), "new words"};
    const QString release = QLatin1String(TestPackage::NewRelease);
    // A list naming only the program and the new release, used to build packages whose own list
    // disagrees with their entries.
    const QByteArray listOfProgram = PackageInstaller::MakeManifest({{program.name, program.data}}, release);
    // Rows cover a clean update, a user-edited dictionary, unlisted or user files, names clashing
    // by case with existing ones, and packages whose own list is missing, incomplete, names an
    // absent file or gives other content.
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
         TestPackage::Zip({program, {QString::fromLatin1(manifestName), PackageInstaller::MakeManifest({{program.name, "other program"}}, release)}}),
         false, F::Damaged, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        makeFolder(dir.path(), c.wordsAdded);
        const QMap<QString, QString> before = Contents(dir.path());
        PackageInstaller installer(dir.path());
        // Install is called directly; every refusal row must leave the folder exactly as
        // makeFolder built it.
        EXPECT_EQ(installer.Install(c.package), c.failure == F::None) << installer.ErrorText().toStdString();
        EXPECT_EQ(installer.LastFailure(), c.failure);
        if (c.failure != F::None) {
            EXPECT_EQ(Contents(dir.path()), before) << "nothing is written";
            continue;
        }
        EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("Norvella"))), QByteArray("new program"));
        // KeptFiles names listed files left alone because their bytes no longer match the list;
        // only the dictionary row has one.
        EXPECT_EQ(installer.KeptFiles(), c.kept);
        // With the user's words the old dictionary stays; otherwise the listed, unchanged copy is
        // replaced.
        EXPECT_EQ(ReadAll(dir.filePath(words.name)), c.wordsAdded ? QByteArray("old words and mine") : QByteArray("new words"));
        EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("mykey.srd"))), QByteArray("the user's key file"));
        // 0x7077 keeps the owner, group and other bits of the Qt permissions and drops the user
        // bits, which depend on who runs the test. Read and write for the owner only must survive.
        EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("mykey.srd"))).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The package's list is now the installed program's.
        const std::optional<PackageInstaller::Manifest> installed =
            PackageInstaller::ParseManifest(ReadAll(dir.filePath(QString::fromLatin1(manifestName))));
        ASSERT_TRUE(installed.has_value());
        // The list stores each file as the hex SHA-256 of its bytes, so this digest shows the
        // package's list was written.
        EXPECT_EQ(installed->files.value(QStringLiteral("Norvella")),
                  QCryptographicHash::hash("new program", QCryptographicHash::Sha256).toHex());
        // readme.txt is in no package, yet stays listed: the new list merges with the old one
        // instead of replacing it.
        EXPECT_TRUE(installed->files.contains(QStringLiteral("readme.txt"))) << "still the program's";
    }
}

TEST(PackageInstaller, AFailureWhileMovingIntoPlaceRestoresTheFolderByteForByte)
{
    // The program folder: files the package replaces, one it adds beside, a sub-folder.
    auto makeFolder = [](const QString& folder) {
        // The program is owner read, write and execute, and readme.txt read-only, so the snapshot
        // check proves modes as well as bytes come back.
        Write(folder + QStringLiteral("/Norvella"), "old program");
        QFile::setPermissions(folder + QStringLiteral("/Norvella"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Write(folder + QStringLiteral("/readme.txt"), "old readme");
        QFile::setPermissions(folder + QStringLiteral("/readme.txt"), QFileDevice::ReadOwner);
        Write(folder + QStringLiteral("/Dizionari/it.vdt"), "old words");
        // Blocco is a file, while one package entry needs it to be a folder.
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
    // The first five entries drop Blocco/dentro.txt, so the file-versus-folder clash does not stop
    // these rows before any move.
    const QByteArray withoutBlock = TestPackage::Zip(entries.mid(0, 5));

    struct Case
    {
        const char* what;
        QByteArray package;
        QString failAt;          // the move that fails as on a full disk; empty: none
        bool readOnlyFolder;     // "Dizionari" cannot be written
    } cases[] = {
        {"a file where a folder must go (found before anything moves)", package, {}, false},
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
        // The hook gets each relative path before it is moved; returning false makes that move
        // fail as a full disk would, and moved records how far the install got.
        installer.SetBeforeMove([&](const QString& path) {
            moved << path;
            return path != c.failAt;
        });
        EXPECT_FALSE(installer.Install(c.package));
        EXPECT_EQ(installer.LastFailure(), PackageInstaller::Failure::WriteFailed) << installer.ErrorText().toStdString();
        if (!c.failAt.isEmpty()) {
            // Dizionari/it.vdt is the fourth entry, so at least two earlier moves must be undone.
            EXPECT_GE(moved.size(), 2) << "the failure came after files were already in place";
        }
        // Contents compares modes as well, so the program's execute bit and readme's read-only
        // mode must be restored too.
        EXPECT_EQ(Contents(dir.path()), before);
        // Write permission is given back so QTemporaryDir can delete the folder; setting it on the
        // other rows changes nothing that is checked.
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
    // The hook lets a.txt move, then while b.txt is moving puts a folder where a.txt must return,
    // so the rollback cannot finish.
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
    // KeptFilesFolder names where the old files were left, and the error text must name it too.
    const QString kept = installer.KeptFilesFolder();
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(installer.ErrorText().contains(kept));
    EXPECT_EQ(ReadAll(kept + QStringLiteral("/a.txt")), QByteArray("old a")) << "the old file is kept where the message says";
    // b.txt never moved, so it still holds its old bytes.
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("b.txt"))), QByteArray("old b"));
}

QByteArray Digest(const QByteArray& data)
{
    // Hex SHA-256, the form the list uses for each file's content.
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

std::optional<PackageInstaller::Manifest> InstalledList(const QString& folder)
{
    // Returns nullopt when ParseManifest rejects what is read.
    return PackageInstaller::ParseManifest(ReadAll(folder + QLatin1Char('/') + QLatin1String(PackageInstaller::ManifestName)));
}

// A program folder as the build makes it: an executable, a module, pages, licences and a
// dictionary, all listed at release 1.0.
void MakeInstalledProgram(const QString& folder)
{
    // The executable and the module begin with the ELF magic bytes, like real program code; the
    // pages, licence and dictionary are plain data.
    Write(folder + QStringLiteral("/Norvella"), "\x7f" "ELF old program");
    QFile::setPermissions(folder + QStringLiteral("/Norvella"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Write(folder + QStringLiteral("/libnorvella_sound.so"), "\x7f" "ELF old module");
    Write(folder + QStringLiteral("/Aiuto/indice.html"), "<p>old index</p>");
    Write(folder + QStringLiteral("/Licenze/Qt.txt"), "old licence");
    Write(folder + QStringLiteral("/Dizionari/Italiano/ita.vdt"), "old words");
    // All five are listed with their current bytes, so each counts as the program's and as
    // unchanged.
    TestPackage::ListInstalled(folder, {QStringLiteral("Norvella"), QStringLiteral("libnorvella_sound.so"), QStringLiteral("Aiuto/indice.html"),
                                        QStringLiteral("Licenze/Qt.txt"), QStringLiteral("Dizionari/Italiano/ita.vdt")});
}

// After an install the list names every file the program installed: the old list with the
// package's files added or replaced, so a later update may still replace any of them.
TEST(PackageInstaller, TheListKeepsEveryInstalledFileAcrossUpdates)
{
    QTemporaryDir dir;
    MakeInstalledProgram(dir.path());
    // expected starts as the list as written and gains each update's entries, mirroring the merge
    // the installer must do.
    PackageInstaller::Manifest expected = *InstalledList(dir.path());
    ASSERT_EQ(expected.files.size(), 5);

    const struct {
        const char* release;
        QList<TestPackage::Entry> entries;
    } updates[] = {
        {"1.1", {{QStringLiteral("Aiuto/indice.html"), "<p>new index</p>"}}},
        {"1.2", {{QStringLiteral("Licenze/Qt.txt"), "new licence"}}},
        {"1.3", {{QStringLiteral("Aiuto/nuova.html"), "<p>a new page</p>"}, {QStringLiteral("Licenze/Qt.txt"), "newer licence"}}},
    };
    // Each update runs against the folder the previous one left, at a rising release. 1.3 both
    // adds a page and replaces Licenze/Qt.txt a second time.
    for (const auto& update : updates) {
        SCOPED_TRACE(update.release);
        PackageInstaller installer(dir.path());
        // The true argument makes the package carry its own list, and the release string is
        // written into it.
        ASSERT_TRUE(installer.Install(TestPackage::Zip(update.entries, true, QLatin1String(update.release))))
            << installer.ErrorText().toStdString();
        for (const TestPackage::Entry& entry : update.entries) {
            expected.files.insert(entry.name, Digest(entry.data));
            EXPECT_EQ(ReadAll(dir.filePath(entry.name)), entry.data);
        }
        const std::optional<PackageInstaller::Manifest> list = InstalledList(dir.path());
        ASSERT_TRUE(list.has_value());
        // Files only earlier releases touched remain listed with their last digests.
        EXPECT_EQ(list->files, expected.files);
        ASSERT_TRUE(list->release.has_value());
        // The installed list now names the package's release, which the next package must exceed.
        EXPECT_EQ(list->release->Text(), QLatin1String(update.release));
    }
}

// A language pack that an update installed is named by the list and so is the program's: the
// next update replaces it. A pack the list does not name stays the user's.
TEST(PackageInstaller, ALanguagePackTheListNamesCanBeUpdated)
{
    QTemporaryDir dir;
    MakeInstalledProgram(dir.path());
    // Mio.pkg is written but not listed, so it stays the user's.
    Write(dir.filePath(QStringLiteral("Lingue/Mio.pkg")), "the user's own pack");

    PackageInstaller installer(dir.path());
    // The first install adds Nuova.pkg and lists it, so the second, at 1.2, may replace it.
    ASSERT_TRUE(installer.Install(TestPackage::Zip({{QStringLiteral("Lingue/Nuova.pkg"), "first"}}, true, QStringLiteral("1.1"))))
        << installer.ErrorText().toStdString();
    EXPECT_TRUE(installer.Install(TestPackage::Zip({{QStringLiteral("Lingue/Nuova.pkg"), "second"}}, true, QStringLiteral("1.2"))))
        << installer.ErrorText().toStdString();
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("Lingue/Nuova.pkg"))), QByteArray("second"));
    EXPECT_EQ(InstalledList(dir.path())->files.value(QStringLiteral("Lingue/Nuova.pkg")), Digest("second"));

    const QMap<QString, QString> before = Contents(dir.path());
    // Mio.pkg was never listed, so replacing it is refused as user data and the file is named.
    EXPECT_FALSE(installer.Install(TestPackage::Zip({{QStringLiteral("Lingue/Mio.pkg"), "replaced"}}, true, QStringLiteral("1.3"))));
    EXPECT_EQ(installer.LastFailure(), PackageInstaller::Failure::UserData);
    EXPECT_EQ(installer.ProblemFile(), QStringLiteral("Lingue/Mio.pkg"));
    EXPECT_EQ(Contents(dir.path()), before);
}

// Without the installed program's list nothing tells the program's files from the user's, nor
// the installed release: every package is refused, and the refusal says why.
TEST(PackageInstaller, WithoutAListEveryPackageIsRefusedForThatReason)
{
    // One package replaces a listed file and the other only adds one, showing the refusal does not
    // depend on what the package touches.
    const QByteArray sound = TestPackage::Zip({{QStringLiteral("Norvella"), "new program", 0100755},
                                               {QStringLiteral("Aiuto/nuova.html"), "<p>a new page</p>"}});
    const QByteArray onlyNew = TestPackage::Zip({{QStringLiteral("Aiuto/nuova.html"), "<p>a new page</p>"}});
    const struct {
        const char* what;
        QByteArray list;   // null: none
        QByteArray package;
    } cases[] = {
        {"no list, a package replacing the program", QByteArray(), sound},
        {"no list, a package of new files only", QByteArray(), onlyNew},
        {"a list that is not one", QByteArray("not a list of files\n"), sound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        MakeInstalledProgram(dir.path());
        const QString list = dir.filePath(QLatin1String(PackageInstaller::ManifestName));
        // isNull separates the rows: QByteArray() is null, while the third row holds bytes that do
        // not parse as a list.
        if (c.list.isNull()) {
            ASSERT_TRUE(QFile::remove(list));
        } else {
            Write(list, c.list);
        }
        const QMap<QString, QString> before = Contents(dir.path());
        PackageInstaller installer(dir.path());
        EXPECT_FALSE(installer.Inspect(c.package));
        EXPECT_EQ(installer.LastFailure(), PackageInstaller::Failure::NoInstalledList);
        EXPECT_FALSE(installer.Install(c.package));
        EXPECT_EQ(installer.LastFailure(), PackageInstaller::Failure::NoInstalledList);
        // The refusal message names the list file, so it says what is missing.
        EXPECT_TRUE(installer.ErrorText().contains(QLatin1String(PackageInstaller::ManifestName))) << installer.ErrorText().toStdString();
        EXPECT_EQ(Contents(dir.path()), before);
    }
}

// A listed file the user changed is kept and named, unless it is the program's own code: an
// update that would keep an old executable or module beside the new files is refused before
// anything changes, naming the file.
TEST(PackageInstaller, AChangedProgramFileIsNeverKept)
{
    const TestPackage::Entry program{QStringLiteral("Norvella"), "\x7f" "ELF new program", 0100755};
    const TestPackage::Entry module{QStringLiteral("libnorvella_sound.so"), "\x7f" "ELF new module"};
    const TestPackage::Entry words{QStringLiteral("Dizionari/Italiano/ita.vdt"), "new words"};
    using F = PackageInstaller::Failure;
    const struct {
        const char* what;
        QString changed;   // appended one byte
        QList<TestPackage::Entry> entries;
        F failure;
        QStringList kept;
    } cases[] = {
        {"the main program", program.name, {program, words}, F::ChangedProgramFile, {}},
        {"the main program, shipped without a mode", program.name, {{program.name, program.data, 0}, words}, F::ChangedProgramFile, {}},
        {"a module", module.name, {program, module}, F::ChangedProgramFile, {}},
        {"a dictionary", words.name, {program, module, words}, F::None, {words.name}},
        {"nothing", QString(), {program, module, words}, F::None, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        MakeInstalledProgram(dir.path());
        QByteArray changedBytes;
        // Appending one byte makes the file's digest differ from the listed one.
        if (!c.changed.isEmpty()) {
            QFile file(dir.filePath(c.changed));
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write("!");
            file.close();
            // The bytes the kept file must still hold after an install.
            changedBytes = ReadAll(file.fileName());
        }
        const std::optional<PackageInstaller::Manifest> listBefore = InstalledList(dir.path());
        const QMap<QString, QString> before = Contents(dir.path());
        PackageInstaller installer(dir.path());
        const QByteArray package = TestPackage::Zip(c.entries);
        // Inspect already refuses a changed code file, before anything would be staged.
        EXPECT_EQ(installer.Inspect(package), c.failure == F::None);
        EXPECT_EQ(installer.Install(package), c.failure == F::None) << installer.ErrorText().toStdString();
        EXPECT_EQ(installer.LastFailure(), c.failure);
        if (c.failure != F::None) {
            // ProblemFile names the changed code file the refusal is about, even when the package
            // gives the program no mode.
            EXPECT_EQ(installer.ProblemFile(), c.changed);
            EXPECT_EQ(Contents(dir.path()), before) << "nothing is written";
            continue;
        }
        EXPECT_EQ(installer.KeptFiles(), c.kept);
        EXPECT_EQ(ReadAll(dir.filePath(program.name)), program.data);
        EXPECT_EQ(ReadAll(dir.filePath(module.name)), module.data);
        const std::optional<PackageInstaller::Manifest> list = InstalledList(dir.path());
        for (const QString& kept : c.kept) {
            EXPECT_EQ(ReadAll(dir.filePath(kept)), changedBytes) << "the user's change stays";
            // A kept file stays listed with the digest it was installed with, not the package's.
            EXPECT_EQ(list->files.value(kept), listBefore->files.value(kept)) << "listed as the program installed it";
        }
    }
}

TEST(ReleaseNumber, ReadsDottedNumbersAndComparesThemAsNumbers)
{
    // The accepted form is one to eight parts of digits separated by single dots, with no sign or
    // spaces. A single part of ten digits is refused, and so are nine parts.
    const struct {
        const char* text;
        bool valid;
    } texts[] = {
        {"0.1", true}, {"4", true}, {"2026.3.11", true}, {"1.2.3.4.5.6.7.8", true},
        {"", false}, {"1.", false}, {".1", false}, {"1..2", false}, {"1.a", false}, {"-1", false},
        {" 1", false}, {"1.0 ", false}, {"1234567890", false}, {"1.2.3.4.5.6.7.8.9", false},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(ReleaseNumber::Parse(QString::fromLatin1(t.text)).has_value(), t.valid);
    }
    const struct {
        const char* a;
        const char* b;
        int order;
    } pairs[] = {
        {"1.10", "1.9", 1}, {"1.0", "1", 0}, {"1.0.1", "1", 1}, {"0.9", "1.0", -1}, {"2", "1.99.99", 1},
    };
    // Compare returns 1, 0 or -1 and compares parts as numbers: 1.10 beats 1.9 because 10 > 9. As
    // the 1.0 and 1 row shows, a missing part compares like a zero, so 1.0.1 beats 1.
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::string(p.a) + " vs " + p.b);
        // Both Parse results are dereferenced unchecked, which relies on every text in pairs being
        // valid.
        EXPECT_EQ(ReleaseNumber::Parse(QString::fromLatin1(p.a))->Compare(*ReleaseNumber::Parse(QString::fromLatin1(p.b))), p.order);
    }
}

// The signed package names its release in its list; only one newer than the installed program
// is installed, so an older signed package offered as new is refused before anything changes.
TEST(PackageInstaller, OnlyANewerReleaseIsInstalled)
{
    const QList<TestPackage::Entry> entries{{QStringLiteral("Norvella"), "\x7f" "ELF other program", 0100755}};
    // A list naming no release accepts any package that names one; a package naming none is always
    // refused.
    const struct {
        const char* what;
        const char* installed;   // nullptr: a list written before lists named a release
        const char* package;     // nullptr: a package list without a release line
        bool installs;
    } cases[] = {
        {"newer", "1.0", "1.1", true},
        {"newer by a third part", "1.0", "1.0.1", true},
        {"newer, compared as numbers", "1.9", "1.10", true},
        {"the same", "1.0", "1.0", false},
        {"the same, written otherwise", "1.0", "1", false},
        {"older", "1.1", "1.0", false},
        {"older, compared as numbers", "1.10", "1.9", false},
        {"a package naming no release", "1.0", nullptr, false},
        {"a list naming no release, a package naming one", nullptr, "0.1", true},
        {"neither naming a release", nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        MakeInstalledProgram(dir.path());
        // The folder is relisted with the same files but the row's release, or none.
        const QStringList listed = InstalledList(dir.path())->files.keys();
        TestPackage::ListInstalled(dir.path(), listed, c.installed ? QLatin1String(c.installed) : QString());
        const QMap<QString, QString> before = Contents(dir.path());
        const QByteArray package = TestPackage::Zip(entries, true, c.package ? QLatin1String(c.package) : QString());
        PackageInstaller installer(dir.path());
        EXPECT_EQ(installer.Inspect(package), c.installs);
        EXPECT_EQ(installer.Install(package), c.installs) << installer.ErrorText().toStdString();
        if (c.installs) {
            // The installed list takes the package's release.
            EXPECT_EQ(InstalledList(dir.path())->release->Text(), QLatin1String(c.package));
            continue;
        }
        EXPECT_EQ(installer.LastFailure(), PackageInstaller::Failure::NotNewer);
        // PackageRelease reports the release the package named, empty when it named none.
        EXPECT_EQ(installer.PackageRelease(), c.package ? QLatin1String(c.package) : QString());
        EXPECT_EQ(Contents(dir.path()), before) << "nothing is written";
    }
}

} // namespace

namespace {

// A relative path of exactly `bytes` bytes, in parts of at most 200 characters.
QString PathOfBytes(qsizetype bytes)
{
    // Each full part takes 200 bytes plus its slash, hence 201 per loop, and the rest becomes the
    // last part. 450 gives 200, 1, 200, 1 and a final 48-byte part: 450 bytes in all.
    QStringList parts;
    while (bytes > 201) {
        parts << QString(200, QLatin1Char('d'));
        bytes -= 201;
    }
    parts << QString(bytes, QLatin1Char('f'));
    return parts.join(QLatin1Char('/'));
}

} // namespace

// The names are measured as the file system holds them, in bytes: a part longer than NAME_MAX, or
// a path longer than PATH_MAX once in the staging folder, is refused by the check that runs before
// the main program is closed; a name just within both installs.
TEST(PackageInstaller, NamesTheFileSystemCannotHoldAreRefusedBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    // canonicalFilePath resolves links, so the byte length measured is that of the real path.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    // pathconf asks the file system holding this folder for its limits on one name and on a whole
    // path.
    const long nameMax = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    const long pathMax = ::pathconf(QFile::encodeName(folder).constData(), _PC_PATH_MAX);
    ASSERT_GT(nameMax, 0);
    ASSERT_GT(pathMax, 0);
    // The folder, "/", the staging folder's name and "/" come before the entry's path.
    const qsizetype roomForPath = (pathMax - 1) - (QFile::encodeName(folder).size() + 1 +
                                                   qsizetype(std::strlen(PackageInstaller::StagingPrefix)) + 6 + 1);
    const QString longest = QString(nameMax, QLatin1Char('n'));
    // nameMax / 2 + 1 characters at two UTF-8 bytes each pass NAME_MAX: with 255, 128 characters
    // make 256 bytes.
    const QString accented = QString(nameMax / 2 + 1, QChar(0x00E8));   // two bytes each
    const struct {
        const char* what;
        QString name;
        QString problem;   // empty: installs
    } cases[] = {
        {"a part of NAME_MAX bytes", QStringLiteral("Aiuto/") + longest, {}},
        {"a part one byte longer", QStringLiteral("Aiuto/") + longest + QLatin1Char('x') + QStringLiteral("/a.html"),
         QStringLiteral("Aiuto/") + longest + QLatin1Char('x')},
        {"a part short in characters, long in bytes", accented, accented},
        {"a path that just fits in the staging folder", PathOfBytes(roomForPath), {}},
        {"a path one byte longer", PathOfBytes(roomForPath + 1), PathOfBytes(roomForPath + 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir copy;
        // The same length of folder as the one the limits were measured for.
        const QString target = QFileInfo(copy.path()).canonicalFilePath();
        // The whole-path limit depends on the folder's length, so each copy must match the
        // measured folder's byte length.
        ASSERT_EQ(QFile::encodeName(target).size(), QFile::encodeName(folder).size());
        TestPackage::ListInstalled(target, {});
        const QMap<QString, QString> before = Contents(target);
        PackageInstaller installer(target);
        const QByteArray package = TestPackage::Zip({{c.name, "x"}});
        EXPECT_EQ(installer.Inspect(package), c.problem.isEmpty());
        if (!c.problem.isEmpty()) {
            // RefusalCause tells a name-length refusal apart from the other reasons Inspect can
            // give.
            EXPECT_EQ(installer.RefusalCause(), PackageInstaller::Cause::NameTooLong);
            // For an over-long part, ProblemFile is the path up to and including that part, not
            // the whole entry name.
            EXPECT_EQ(installer.ProblemFile(), c.problem);
        }
        EXPECT_EQ(installer.Install(package), c.problem.isEmpty()) << installer.ErrorText().toStdString();
        if (c.problem.isEmpty())
            EXPECT_EQ(ReadAll(target + QLatin1Char('/') + c.name), QByteArray("x"));
        else
            EXPECT_EQ(Contents(target), before) << "nothing is written";
    }
}
